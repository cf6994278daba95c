/*
 * Checks the scalar helpers of Mathf: blending, stepping towards a target, wrapping, rounding,
 * comparison and the damped spring. Most tests are tables of inputs with results that can be
 * worked out by hand, and the rows are chosen for limits, wraps and ties. Angle results are
 * compared with AngleNear, since the same direction may come back as 0 or as 360. The spring is
 * the exception: SmoothDamp carries its velocity from call to call through a reference, so those
 * tests run it frame by frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/math.h"
#include "tests/engine/math/math_test_util.h"

namespace engine {
namespace {

using test::AngleNear;

// Shared by the plain and the angle interpolation tests. For angles, expected holds modulo 360.
struct LerpCase {
  float a, b, t, expected;
};

TEST(Mathf, LerpClampsAndUnclampedExtrapolates) {
  const LerpCase cases[] = {
      {0, 10, 0.5f, 5}, {10, 0, 0.25f, 7.5f}, {0, 10, -1, 0}, {0, 10, 2, 10}, {-4, 4, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.t);
    EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.expected);
  }
  // The factor is used as it stands: 0 + 10 * 2 = 20, and -0.5 steps back to -5.
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, -0.5f), -5);
}

TEST(Mathf, InverseLerpAndSmoothStep) {
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 5), 0.5f);
  // A descending range works the same way: (2.5 - 10) / (0 - 10) = 0.75.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 0, 2.5f), 0.75f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 20), 1);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, -3), 0);
  EXPECT_EQ(Mathf::InverseLerp(5, 5, 5), 0);  // no division by zero

  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
  // The curve is 3t^2 - 2t^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625 of the range.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);  // eases in, not linear
  // The factor is clamped before the cubic, which would otherwise turn back past one: at 3 it
  // gives 27 - 54 = -27.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 3), 10);
}

TEST(Mathf, LerpAngleTakesTheShortWay) {
  // 0 to 270 is a turn of -90 the short way, so halfway is -45. 10 to 350 is a turn of -20, and a
  // quarter of it leads to 5. 0 to 720 is no turn at all.
  const LerpCase cases[] = {
      {350, 10, 0.5f, 0}, {0, 270, 0.5f, -45}, {10, 350, 0.25f, 5}, {0, 90, 2, 90}, {0, 720, 0.5f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.t);
    EXPECT_TRUE(AngleNear(Mathf::LerpAngle(c.a, c.b, c.t), c.expected, 1e-4));
  }
}

struct MoveCase {
  float current, target, maxDelta, expected;
};

TEST(Mathf, MoveTowardsStepsWithoutOvershoot) {
  // maxDelta is a limit and not a fixed step, so a step of 20 over a distance of 10 stops at 10.
  const MoveCase cases[] = {
      {0, 10, 3, 3},   {0, 10, 20, 10},   {10, 0, 3, 7},  {5, 5, 1, 5},
      {0, -1, 0.5f, -0.5f}, {0, 10, 10, 10}, {0, 10, -2, -2},  // a negative step moves away
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
  }
}

TEST(Mathf, MoveTowardsAngleCrossesTheWrap) {
  // From 170 to -170 is only 20 degrees across the wrap, less than the step of 30, so the move
  // ends on the target. An exactly opposite target is approached by increasing angles, in line
  // with DeltaAngle giving +180.
  const MoveCase cases[] = {
      {350, 10, 5, 355}, {10, 350, 5, 5}, {0, 90, 100, 90}, {170, -170, 30, -170},
      {0, 180, 10, 10},  {0, -90, 30, -30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    EXPECT_TRUE(AngleNear(Mathf::MoveTowardsAngle(c.current, c.target, c.maxDelta), c.expected,
                          1e-4));
  }
}

// Repeat and PingPong must also fold negative input into range, where std::fmod would keep the
// sign.
TEST(Mathf, DeltaRepeatAndPingPong) {
  struct Case {
    float a, b, expected;
  };
  // DeltaAngle lies in (-180, 180]: exactly opposite is +180 from either side.
  for (const Case& c : {Case{0, 180, 180}, Case{180, 0, 180}, Case{10, 350, -20},
                        Case{350, 10, 20}, Case{0, 540, 180}, Case{0, -540, 180},
                        Case{720, 0, 0}, Case{0, -179, -179}}) {
    SCOPED_TRACE(testing::Message() << "DeltaAngle " << c.a << ", " << c.b);
    // Worked example: 10 to 350 is 340, which lies past half a turn and becomes 340 - 360 = -20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.a, c.b), c.expected);
  }
  for (const Case& c : {Case{5, 3, 2}, Case{-1, 3, 2}, Case{3, 3, 0}, Case{-3, 3, 0},
                        Case{7.5f, 2.5f, 0}, Case{0.25f, 1, 0.25f}}) {
    SCOPED_TRACE(testing::Message() << "Repeat " << c.a << ", " << c.b);
    // Repeat(-1, 3) is -1 + 3 = 2. The length itself is not part of the range, so 3 gives 0.
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.a, c.b), c.expected);
  }
  for (const Case& c : {Case{0, 2, 0}, Case{1, 2, 1}, Case{2, 2, 2}, Case{3, 2, 1}, Case{4, 2, 0},
                        Case{5, 2, 1}, Case{-1, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << "PingPong " << c.a << ", " << c.b);
    // The pattern has a period of twice the length. For -1 with length 2 the place in the period
    // is 3, and 2 - |3 - 2| = 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(c.a, c.b), c.expected);
  }
  // A tiny negative input must not round up to the length itself.
  EXPECT_LT(Mathf::Repeat(-1e-9f, 360), 360);
}

TEST(Mathf, RoundingToInt) {
  struct Case {
    float f;
    int round, floor, ceil;
  };
  // Ties go to the even neighbour: 2.5 rounds to 2, 3.5 to 4 and -2.5 to -2. Rounding halves away
  // from zero would fail the first row.
  const Case cases[] = {
      {2.5f, 2, 2, 3},    {3.5f, 4, 3, 4},     {-2.5f, -2, -3, -2}, {-3.5f, -4, -4, -3},
      {0.5f, 0, 0, 1},    {1.5f, 2, 1, 2},     {2.4f, 2, 2, 3},     {2.6f, 3, 2, 3},
      {-0.4f, 0, -1, 0},  {-0.6f, -1, -1, 0},  {7, 7, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    EXPECT_EQ(Mathf::RoundToInt(c.f), c.round);
    EXPECT_EQ(Mathf::FloorToInt(c.f), c.floor);
    EXPECT_EQ(Mathf::CeilToInt(c.f), c.ceil);
  }
  // Converting NaN or an out-of-range float to int is undefined in C++, so the helpers have to
  // settle these inputs before the cast.
  EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(Mathf::FloorToInt(1e20f), std::numeric_limits<int>::max());
}

TEST(Mathf, SmallHelpers) {
  // Zero counts as positive, so Sign has no zero result and can be used as a direction factor.
  EXPECT_EQ(Mathf::Sign(0), 1);
  EXPECT_EQ(Mathf::Sign(-0.001f), -1);
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
  EXPECT_FLOAT_EQ(Mathf::Clamp01(1.5f), 1);
  // 1 + 1e-7f rounds to the next float above one, the smallest difference there can be at this
  // size.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative to the magnitude
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  // The tolerance shrinks with the values, so next to zero even 1e-6 is a real difference.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
  EXPECT_FALSE(Mathf::IsFinite(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(Mathf::IsFinite(std::numeric_limits<float>::quiet_NaN()));
}

// Runs the spring from start to target and checks it never passes the target and arrives.
TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
  struct Case {
    float start, target, velocity, smoothTime, maxSpeed, dt;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0, 10, 0, 0.3f, inf, 1 / 60.0f},  {10, -5, 0, 0.5f, inf, 0.02f},
      {0, 1, 100, 0.3f, inf, 0.02f},     // launched fast at the target: must stop on it
      {0, 100, 0, 0.2f, 5, 0.02f},       // speed limited
      {0, 10, 0, 0.3f, inf, 0.5f},       // a long frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " max " << c.maxSpeed
                                    << " dt " << c.dt);
    float current = c.start;
    float velocity = c.velocity;
    // Flips the sign for falling motion, so that "past the target" is a positive number both from
    // 0 to 10 and from 10 to -5.
    const float direction = c.target > c.start ? 1.0f : -1.0f;
    // Long enough for the slowest row: 100 units at 5 per second take at least 20 seconds, and
    // 2000 steps of 0.02 cover 40.
    for (int i = 0; i < 2000; ++i) {
      const float next = Mathf::SmoothDamp(current, c.target, velocity, c.smoothTime, c.maxSpeed, c.dt);
      ASSERT_TRUE(std::isfinite(next) && std::isfinite(velocity));
      ASSERT_LE((next - c.target) * direction, 0.0f) << "passed the target at step " << i;
      // The small slack absorbs rounding once the spring has all but arrived. The check against
      // passing the target has none.
      ASSERT_GE((next - current) * direction, -1e-6f) << "moved away at step " << i;
      // An infinite limit gives nothing to compare with.
      if (std::isfinite(c.maxSpeed)) {
        ASSERT_LE(std::abs(next - current) / c.dt, c.maxSpeed * 1.001f);
      }
      current = next;
    }
    EXPECT_NEAR(current, c.target, 1e-3);
    EXPECT_NEAR(velocity, 0, 1e-3);
  }
}

TEST(Mathf, SmoothDampTimingArrivalAndZeroTime) {
  // A critically damped spring covers about 59% of the distance in one smooth time.
  float current = 0, velocity = 0;
  // 30 steps of 0.01 make one smooth time of 0.3. A critically damped spring has then covered 1 -
  // 3 * e^-2 = 0.594 of the way, or 5.94 of 10.
  for (int i = 0; i < 30; ++i) current = Mathf::SmoothDamp(current, 10, velocity, 0.3f, 1e9f, 0.01f);
  EXPECT_NEAR(current, 5.94, 0.05);
  EXPECT_GT(velocity, 0);

  // Arriving ends the motion: on the target and at rest, not carried past on the next frame.
  float fast = 100;
  // Undamped, a speed of 100 would cover 2 units in this frame, twice the distance to the target,
  // so the result has to be cut off at exactly 1.
  EXPECT_EQ(Mathf::SmoothDamp(0, 1, fast, 0.3f, 1e9f, 0.02f), 1);
  EXPECT_EQ(fast, 0);

  float v = 3;
  // With no time passed there is no step to derive a speed from, so position and velocity must
  // both come back unchanged.
  EXPECT_EQ(Mathf::SmoothDamp(2, 10, v, 0.3f, 100, 0), 2);
  EXPECT_EQ(v, 3);
}

}  // namespace
}  // namespace engine
