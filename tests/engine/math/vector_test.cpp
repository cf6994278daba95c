/*
 * Checks the vector helpers on small inputs whose results can be worked out by hand. Tests with
 * many inputs keep them in a local table and loop over it under SCOPED_TRACE, so a failure names
 * its row; the rest call the helper directly. They share no state and can run in any order.
 * Comparisons use tolerances suited to each function, down to 0 where no rounding is expected.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"
#include "tests/engine/math/math_test_util.h"

namespace engine {
namespace {

using test::VecNear;
using test::kHalfSqrt2;

TEST(Vec3, NormalizedTreatsTinyVectorsAsZero) {
  struct Case {
    Vector3 v, expected;
  };
  // The last three rows bracket the cutoff: a length of 2e-5 still gives a unit vector, while 1e-6
  // and zero give the zero vector.
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, -7}, {0, 0, -1}},
      {{2e-5f, 0, 0}, {1, 0, 0}},
      {{1e-6f, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.v));
    EXPECT_TRUE(VecNear(Vec3::Normalized(c.v), c.expected, 1e-6));
  }
}

TEST(Vec3, MoveTowardsStopsOnTheTarget) {
  struct Case {
    Vector3 current, target;
    float maxDelta;
    Vector3 expected;
  };
  // The distance to (3, 4, 0) is 5, so a step of 1 covers a fifth of it, and steps of 5 and 10
  // both land on the target. The fourth row has neither distance nor step, where a plain division
  // would be 0/0.
  const Case cases[] = {
      {{0, 0, 0}, {3, 4, 0}, 1, {0.6f, 0.8f, 0}},
      {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
      {{0, 0, 0}, {3, 4, 0}, 10, {3, 4, 0}},
      {{1, 1, 1}, {1, 1, 1}, 0, {1, 1, 1}},
      {{1, 2, 3}, {1, 2, -7}, 2.5f, {1, 2, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.current) + " -> " + test::Str(c.target));
    EXPECT_TRUE(VecNear(Vec3::MoveTowards(c.current, c.target, c.maxDelta), c.expected, 1e-5));
  }
}

TEST(Vec3, LerpClampsT) {
  const Vector3 a{0, 0, 0}, b{2, -4, 6};
  EXPECT_TRUE(VecNear(Vec3::Lerp(a, b, 0.5f), {1, -2, 3}, 1e-6));
  EXPECT_TRUE(VecNear(Vec3::Lerp(a, b, 3), b, 1e-6));
  EXPECT_TRUE(VecNear(Vec3::Lerp(a, b, -1), a, 1e-6));
  EXPECT_TRUE(VecNear(Vec3::LerpUnclamped(a, b, 1.5f), {3, -6, 9}, 1e-6));
}

TEST(Vec3, SlerpInterpolatesAngleAndLength) {
  struct Case {
    Vector3 a, b;
    float t;
    Vector3 expected;
  };
  // Length and direction blend separately: lengths 2 and 4 give 3 at the 45 degree midpoint, and a
  // third of 90 degrees gives cos 30 and sin 30.
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 1}, 0.5f, {kHalfSqrt2, 0, kHalfSqrt2}},
      {{2, 0, 0}, {0, 4, 0}, 0.5f, {3 * kHalfSqrt2, 3 * kHalfSqrt2, 0}},
      {{1, 0, 0}, {0, 1, 0}, 1 / 3.0f, {0.8660254f, 0.5f, 0}},
      {{1, 0, 0}, {0, 1, 0}, 1.5f, {0, 1, 0}},   // t clamped
      {{1, 0, 0}, {0, 1, 0}, -1, {1, 0, 0}},
      {{1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},   // same direction
      {{0, 0, 0}, {0, 2, 0}, 0.5f, {0, 1, 0}},   // no direction at one end
      {{0, 0, 5}, {0, 0, 5}, 0.7f, {0, 0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.a) + " -> " + test::Str(c.b) + " at " + std::to_string(c.t));
    EXPECT_TRUE(VecNear(Vec3::Slerp(c.a, c.b, c.t), c.expected, 1e-5));
  }
  // Opposite directions: any perpendicular midpoint, at the interpolated length.
  const Vector3 mid = Vec3::Slerp({1, 0, 0}, {-3, 0, 0}, 0.5f);
  // Only length and x are checked, because y and z depend on which perpendicular is picked.
  EXPECT_NEAR(Vec3::Magnitude(mid), 2, 1e-5);
  EXPECT_NEAR(mid.x, 0, 1e-5);
}

TEST(Vec3, AnglesAreExactNearZeroAndStraight) {
  struct Case {
    Vector3 from, to;
    float angle, signedAboutUp;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90, 90},  // the axis is perpendicular: the sign falls to +
      {{1, 0, 0}, {0, 0, 1}, 90, -90},  // right to forward turns against up
      {{0, 0, 1}, {1, 0, 0}, 90, 90},
      {{1, 0, 0}, {-2, 0, 0}, 180, 180},
      {{1, 0, 0}, {2, 0, 0}, 0, 0},
      {{1, 0, 0}, {1, 0, 1e-4f}, 0.0057295779f, -0.0057295779f},
      {{0, 0, 0}, {1, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.from) + " -> " + test::Str(c.to));
    EXPECT_NEAR(Vec3::Angle(c.from, c.to), c.angle, 1e-4);
    EXPECT_NEAR(Vec3::SignedAngle(c.from, c.to, kVectorUp), c.signedAboutUp, 1e-4);
  }
  // The loop's 1e-4 tolerance is nearly 2% of this angle. This tighter check rejects an arccosine
  // of a float dot product, which rounds to 1 here and gives 0.
  EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {1, 0, 1e-4f}), 0.0057295779, 1e-6);
}

TEST(Vec3, ProjectionsReflectionAndClamp) {
  // The target need not be a unit vector: dot 8 over squared length 4 scales (0, 2, 0) by 2.
  EXPECT_TRUE(VecNear(Vec3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}, 1e-6));
  EXPECT_TRUE(VecNear(Vec3::Project({3, 4, 5}, {0, 0, 0}), {0, 0, 0}, 0));
  EXPECT_TRUE(VecNear(Vec3::ProjectOnPlane({3, 4, 5}, {0, 3, 0}), {3, 0, 5}, 1e-6));
  EXPECT_TRUE(VecNear(Vec3::Reflect({1, -1, 0}, {0, 1, 0}), {1, 1, 0}, 1e-6));
  EXPECT_TRUE(VecNear(Vec3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}, 1e-6));
  EXPECT_TRUE(VecNear(Vec3::ClampMagnitude({3, 4, 0}, 10), {3, 4, 0}, 0));
  EXPECT_TRUE(VecNear(Vec3::Scale({1, 2, 3}, {-1, 0.5f, 2}), {-1, 1, 6}, 0));
  EXPECT_TRUE(VecNear(Vec3::Cross(kVectorRight, kVectorUp), kVectorForward, 0));
  EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {4, 5, 1}), 5);
  EXPECT_FALSE(Vec3::IsFinite({0, NAN, 0}));
}

}  // namespace
}  // namespace engine
