/*
 * Checks the quaternion functions and the transform matrix against the engine's axis conventions:
 * x right, y up, z forward, with angles in degrees. The early tests pin Euler, AngleAxis and
 * LookRotation to vectors worked out by hand, and later ones use Euler to state their expected
 * rotations, so an error in Euler can fail many tests at once. Results are mostly compared as
 * rotations or by their effect on a vector, because q and -q, or different angle triples, can mean
 * the same turn. Random and grid tests then cover combinations that the tables do not list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "engine/math/math.h"
#include "tests/engine/math/math_test_util.h"

namespace engine {
namespace {

using test::AngleNear;
using test::RotationDegrees;
using test::SameRotation;
using test::UnitQuaternion;
using test::VecNear;
using test::kHalfSqrt2;

TEST(Quat, EulerAppliesZThenXThenY) {
  struct Case {
    Vector3 angles, v, expected;
  };
  // Positive pitch tips forward down, positive yaw turns it right and positive roll lifts right
  // up. In the row (90, 90, 0) the pitch leaves the right vector alone and the yaw takes it to (0,
  // 0, -1). Applying yaw first would send it on to (0, 1, 0).
  const Case cases[] = {
      {{90, 0, 0}, kVectorForward, {0, -1, 0}},
      {{0, 90, 0}, kVectorForward, {1, 0, 0}},
      {{0, 0, 90}, kVectorRight, {0, 1, 0}},
      {{0, -90, 0}, kVectorForward, {-1, 0, 0}},
      {{0, 0, -90}, kVectorRight, {0, -1, 0}},
      {{0, 450, 0}, kVectorForward, {1, 0, 0}},
      {{30, 0, 0}, kVectorForward, {0, -0.5f, 0.8660254f}},
      {{45, 45, 0}, kVectorForward, {0.5f, -kHalfSqrt2, 0.5f}},
      // Mixed angles tell the composition order apart.
      {{90, 90, 0}, kVectorRight, {0, 0, -1}},
      {{0, 90, 90}, kVectorRight, {0, 1, 0}},
      {{90, 0, 90}, kVectorRight, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Euler" + test::Str(c.angles) + " * " + test::Str(c.v));
    const Quaternion q = Quat::Euler(c.angles);
    EXPECT_TRUE(UnitQuaternion(q));
    // The operator, Rotate and the Euler overload with three floats are separate ways in and must
    // agree.
    EXPECT_TRUE(VecNear(q * c.v, c.expected, 1e-5));
    EXPECT_TRUE(VecNear(Quat::Rotate(q, c.v), c.expected, 1e-5));
    EXPECT_TRUE(SameRotation(Quat::Euler(c.angles.x, c.angles.y, c.angles.z), q, 1e-6));
  }
}

TEST(Quat, AngleAxisRotatesAboutTheNormalisedAxis) {
  struct Case {
    float degrees;
    Vector3 axis, v, expected;
  };
  // 120 degrees about the diagonal moves each axis onto the next, which shows a wrong sign in any
  // component. A zero axis has no direction to normalise and must give identity instead of NaN.
  const Case cases[] = {
      {90, kVectorUp, kVectorForward, kVectorRight},
      {90, kVectorRight, kVectorForward, kVectorDown},
      {90, kVectorForward, kVectorRight, kVectorUp},
      {-90, kVectorUp, kVectorForward, kVectorLeft},
      {180, kVectorUp, kVectorRight, kVectorLeft},
      {90, {0, 5, 0}, kVectorForward, kVectorRight},  // axis length does not matter
      {120, {1, 1, 1}, kVectorRight, kVectorUp},      // cycles x -> y -> z
      {450, kVectorUp, kVectorForward, kVectorRight},
      {0, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}},
      {90, {0, 0, 0}, {4, 5, 6}, {4, 5, 6}},          // no axis: identity
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " about " << test::Str(c.axis));
    const Quaternion q = Quat::AngleAxis(c.degrees, c.axis);
    EXPECT_TRUE(UnitQuaternion(q));
    EXPECT_TRUE(VecNear(q * c.v, c.expected, 1e-5));

    float degrees = 0;
    Vector3 axis{};
    Quat::ToAngleAxis(q, degrees, axis);
    // Holds for the identity rows too: no axis is defined there, but the caller still gets a unit
    // vector.
    EXPECT_NEAR(Vec3::Magnitude(axis), 1, 1e-5);
    // Angle and axis are not compared with the inputs, because several pairs mean one rotation:
    // 450 degrees equals 90, and -90 about up equals 90 about down. Building the rotation again
    // settles it.
    EXPECT_TRUE(SameRotation(Quat::AngleAxis(degrees, axis), q, 1e-3));
  }
}

TEST(Quat, LookRotationAimsForwardAndKeepsUpClose) {
  struct Case {
    Vector3 forward, up;
    std::optional<Vector3> expectedUp;  // empty: any up perpendicular to forward
    std::optional<Vector3> expectedEuler;
  };
  const float s = kHalfSqrt2;
  // Forward wins over up, which is only bent until it is perpendicular: forward (1, 1, 0) with up
  // (0, 1, 0) yields (-s, s, 0). If both lie on one line, up says nothing about roll. For a
  // vertical view the table still fixes the result, while along the x axis it accepts any roll.
  const std::vector<Case> cases = {
      {{0, 0, 1}, kVectorUp, kVectorUp, Vector3{0, 0, 0}},
      {{1, 0, 0}, kVectorUp, kVectorUp, Vector3{0, 90, 0}},
      {{0, 0, -1}, kVectorUp, kVectorUp, Vector3{0, 180, 0}},
      {{-3, 0, 0}, kVectorUp, kVectorUp, Vector3{0, 270, 0}},
      {{1, 1, 0}, kVectorUp, Vector3{-s, s, 0}, std::nullopt},
      {{0, 0, 5}, kVectorRight, kVectorRight, Vector3{0, 0, 270}},  // rolled
      {{0, 0, 1}, {0, 2, 2}, kVectorUp, Vector3{0, 0, 0}},         // up need not be perpendicular
      {{0, -1, 0}, kVectorForward, kVectorForward, Vector3{90, 0, 0}},
      // Forward along up: pitched straight from the horizon, as a camera tilted up or down.
      {{0, 1, 0}, kVectorUp, kVectorBack, Vector3{-90, 0, 0}},
      {{0, -3, 0}, kVectorUp, kVectorForward, Vector3{90, 0, 0}},
      {{1, 0, 0}, kVectorRight, std::nullopt, std::nullopt},
      {{1, 0, 0}, {0, 0, 0}, std::nullopt, std::nullopt},           // no up at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("forward " + test::Str(c.forward) + " up " + test::Str(c.up));
    const Quaternion q = Quat::LookRotation(c.forward, c.up);
    ASSERT_TRUE(UnitQuaternion(q));
    EXPECT_TRUE(VecNear(q * kVectorForward, Vec3::Normalized(c.forward), 1e-5));
    const Vector3 up = q * kVectorUp;
    if (c.expectedUp) {
      EXPECT_TRUE(VecNear(up, *c.expectedUp, 1e-5));
    } else {
      EXPECT_NEAR(Vec3::Dot(up, c.forward), 0, 1e-5);
    }
    // Forward and up together fix the whole rotation, so this mainly ties LookRotation to the
    // angle convention of Euler.
    if (c.expectedEuler) {
      EXPECT_TRUE(SameRotation(q, Quat::Euler(*c.expectedEuler), 1e-3));
    }
  }
  // Without a usable direction the result is exactly identity. A forward of length 1e-7 counts as
  // none.
  EXPECT_TRUE(SameRotation(Quat::LookRotation({0, 0, 0}), kQuaternionIdentity, 0));
  EXPECT_TRUE(SameRotation(Quat::LookRotation({0, 0, 1e-7f}), kQuaternionIdentity, 0));
}

TEST(Quat, FromToRotationTakesTheShortestArc) {
  struct Case {
    Vector3 from, to;
    float degrees;
  };
  // The nearly equal and nearly opposite rows sit beside the exact ones, where the cross product
  // vanishes and the axis must be found in another way. Their angles follow from the arctangent:
  // atan(1e-3) is 0.0573 degrees, and 180 - atan(1e-4) is 179.99427.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90},
      {{0, 0, 1}, {0, 0, 1}, 0},
      {{0, 0, 1}, {0, 0, 4}, 0},
      {{1, 1, 0}, {0, 0, 3}, 90},
      {{1, 0, 0}, {1, 1e-3f, 0}, 0.0572958f},
      {{1, 0, 0}, {-1, 1e-4f, 0}, 179.99427f},
      {{1, 0, 0}, {-1, 0, 0}, 180},
      {{0, 2, 0}, {0, -5, 0}, 180},
      {{0.3f, -0.4f, 0.5f}, {-0.3f, 0.4f, -0.5f}, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.from) + " -> " + test::Str(c.to));
    const Quaternion q = Quat::FromToRotation(c.from, c.to);
    ASSERT_TRUE(UnitQuaternion(q));
    EXPECT_TRUE(VecNear(q * Vec3::Normalized(c.from), Vec3::Normalized(c.to), 1e-5));
    // Landing on the target is not enough, since an added twist about it would go unnoticed. The
    // total angle rules that out.
    EXPECT_NEAR(RotationDegrees(q, kQuaternionIdentity), c.degrees, 1e-2);
    // The shortest arc turns about the common normal, which therefore stays put.
    const Vector3 normal = Vec3::Normalized(Vec3::Cross(c.from, c.to));
    // Parallel and opposite vectors have no common normal. For opposite ones, half a turn about
    // any perpendicular axis is right.
    if (normal != kVectorZero) {
      EXPECT_TRUE(VecNear(q * normal, normal, 1e-5));
    }
  }
  EXPECT_TRUE(SameRotation(Quat::FromToRotation({0, 0, 0}, {1, 0, 0}), kQuaternionIdentity, 0));
  EXPECT_TRUE(SameRotation(Quat::FromToRotation({1, 0, 0}, {0, 0, 0}), kQuaternionIdentity, 0));
}

// Shared by the Slerp and Lerp tables, which differ in their expected angles between the ends.
struct QuatLerpCase {
  Quaternion a, b;
  float t;
  Quaternion expected;
};

TEST(Quat, SlerpClampsAndGoesTheShortWay) {
  const Quaternion id = kQuaternionIdentity;
  const Quaternion y90 = Quat::Euler(0, 90, 0);
  // The rows for 170 and 190 degrees lie on either side of half a turn: 190 is -170 the short way,
  // so halfway is -85. Equal or almost equal inputs are there because the slerp formula divides by
  // the sine of the angle between them, which goes to zero.
  const QuatLerpCase cases[] = {
      {id, y90, 0.5f, Quat::Euler(0, 45, 0)},
      {id, y90, 0.25f, Quat::Euler(0, 22.5f, 0)},  // constant angular speed
      {id, y90, -1, id},
      {id, y90, 2, y90},
      {id, -y90, 0.5f, Quat::Euler(0, 45, 0)},    // same rotation, other sign
      {id, Quat::Euler(0, 270, 0), 0.5f, Quat::Euler(0, -45, 0)},
      {id, Quat::Euler(0, 170, 0), 0.5f, Quat::Euler(0, 85, 0)},
      {id, Quat::Euler(0, 190, 0), 0.5f, Quat::Euler(0, -85, 0)},
      {id, Quat::Euler(0, 0.01f, 0), 0.5f, Quat::Euler(0, 0.005f, 0)},
      {Quat::Euler(90, 0, 0), Quat::Euler(90, 0, 0), 0.3f, Quat::Euler(90, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.a) + " -> " + test::Str(c.b) + " at " + std::to_string(c.t));
    const Quaternion q = Quat::Slerp(c.a, c.b, c.t);
    EXPECT_TRUE(UnitQuaternion(q));
    EXPECT_TRUE(SameRotation(q, c.expected, 1e-3));
  }
  EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(id, y90, 2), Quat::Euler(0, 180, 0), 1e-3));
}

TEST(Quat, SlerpMovesAtConstantSpeedAlongTheArc) {
  // A fixed seed repeats the same cases on each run, so the case number in the trace is enough to
  // find a failure again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(-180, 180);
  for (int i = 0; i < 200; ++i) {
    const Quaternion a = Quat::Euler(angle(rng), angle(rng), angle(rng));
    const Quaternion b = Quat::Euler(angle(rng), angle(rng), angle(rng));
    // Runs through 0, 1/8 and so on up to 1, so both ends are among the samples.
    const float t = (i % 9) / 8.0f;
    const Quaternion q = Quat::Slerp(a, b, t);
    const double total = RotationDegrees(a, b);
    SCOPED_TRACE(testing::Message() << "case " << i << ", total " << total << ", t " << t);
    // The distances from a and to b together must add up to the total, which only holds on the
    // shortest arc. For a total of 80 and t of 0.25 they are 20 and 60.
    EXPECT_NEAR(RotationDegrees(a, q), t * total, 0.05);
    EXPECT_NEAR(RotationDegrees(q, b), (1 - t) * total, 0.05);
  }
}

TEST(Quat, LerpNormalisesAndGoesTheShortWay) {
  const Quaternion id = kQuaternionIdentity;
  const Quaternion y90 = Quat::Euler(0, 90, 0);
  // At 0.25 the blend of identity and 90 degrees has w = 0.75 + 0.25 * 0.7071 = 0.9268 and y =
  // 0.1768. Twice the arctangent of y / w is 21.598 degrees. The blend is shorter than one, so it
  // needs normalising.
  const QuatLerpCase cases[] = {
      {id, y90, 0.5f, Quat::Euler(0, 45, 0)},
      // Normalised linear blend, not the arc: 21.598 degrees rather than 22.5.
      {id, y90, 0.25f, Quat::Euler(0, 21.598161f, 0)},
      {id, y90, -1, id},
      {id, y90, 2, y90},
      {id, -y90, 0.5f, Quat::Euler(0, 45, 0)},
      {id, Quat::Euler(0, 270, 0), 0.5f, Quat::Euler(0, -45, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.a) + " -> " + test::Str(c.b) + " at " + std::to_string(c.t));
    const Quaternion q = Quat::Lerp(c.a, c.b, c.t);
    EXPECT_TRUE(UnitQuaternion(q));
    EXPECT_TRUE(SameRotation(q, c.expected, 1e-3));
  }
}

TEST(Quat, RotateTowardsAngleAndInverse) {
  const Quaternion id = kQuaternionIdentity;
  const Quaternion y90 = Quat::Euler(0, 90, 0);
  // The third argument is the largest turn in degrees: 30 of the 90 are made here, while 180 stops
  // at the target.
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(id, y90, 30), Quat::Euler(0, 30, 0), 1e-3));
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(id, y90, 180), y90, 1e-3));
  // No angle is left to divide the step by, so this must return the target and not NaN.
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(y90, y90, 5), y90, 1e-4));

  EXPECT_NEAR(Quat::Angle(id, y90), 90, 1e-3);
  EXPECT_NEAR(Quat::Angle(y90, -y90), 0, 1e-3);
  EXPECT_NEAR(Quat::Angle(id, Quat::Euler(0, 0, 0.01f)), 0.01, 1e-4);  // precise when small
  EXPECT_NEAR(Quat::Angle(Quat::Euler(10, 20, 30), Quat::Euler(10, 20, 30)), 0, 1e-2);

  const Quaternion q = Quat::Euler(10, 20, 30);
  EXPECT_TRUE(SameRotation(q * Quat::Inverse(q), id, 1e-3));
  EXPECT_TRUE(VecNear(Quat::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3}, 1e-5));
  EXPECT_TRUE(SameRotation(Quat::Normalize(Quaternion(2, 0, 0, 0)), id, 0));
  // A zero quaternion has no direction, yet Normalize must still return a usable rotation.
  EXPECT_TRUE(UnitQuaternion(Quat::Normalize(Quaternion(0, 0, 0, 0))));
  EXPECT_FALSE(Quat::IsFinite(Quaternion(1, NAN, 0, 0)));
}

TEST(Quat, ToEulerReadsBackAnglesInRange) {
  struct Case {
    Vector3 angles, expected;
  };
  // Negative angles come back with 360 added. Pitch 100 lies past the vertical, so it reads as 80
  // with yaw and roll turned by 180, which is the same rotation.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{45, 180, 0}, {45, 180, 0}},
      {{0, 0, 180}, {0, 0, 180}},
      {{89, 45, 10}, {89, 45, 10}},
      {{100, 0, 0}, {80, 180, 180}},  // past the pole: the equal rotation with x in range
      {{0, 720 + 15, -360}, {0, 15, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Euler" + test::Str(c.angles));
    const Vector3 e = Quat::ToEuler(Quat::Euler(c.angles));
    EXPECT_TRUE(AngleNear(e.x, c.expected.x, 1e-3));
    EXPECT_TRUE(AngleNear(e.y, c.expected.y, 1e-3));
    EXPECT_TRUE(AngleNear(e.z, c.expected.z, 1e-3));
  }
}

// Every rotation, the poles included, survives ToEuler then Euler; the angles stay in [0, 360)
// with x in [0, 90] or [270, 360).
TEST(Quat, EulerRoundTripsEveryRotation) {
  // Crowded around 90 and -90, where yaw and roll turn about the same line and small errors grow.
  // 135 lies past the pole, and 270 is -90 written another way.
  const float pitches[] = {-90, -89.99f, -60, -1, 0, 0.5f, 45, 89.9f, 89.999f, 90, 135, 270};
  const float turns[] = {-180, -135, -30, 0, 1e-3f, 60, 90, 179.9f, 180, 300};
  for (float x : pitches) {
    for (float y : turns) {
      for (float z : turns) {
        SCOPED_TRACE(testing::Message() << "Euler(" << x << ", " << y << ", " << z << ")");
        const Quaternion q = Quat::Euler(x, y, z);
        const Vector3 e = Quat::ToEuler(q);
        for (float a : {e.x, e.y, e.z}) {
          // Zero is included and 360 is not, so a tiny negative angle must not round up to 360
          // when it is wrapped.
          EXPECT_GE(a, 0);
          EXPECT_LT(a, 360);
        }
        EXPECT_TRUE(e.x <= 90 || e.x >= 270) << e.x;
        // At the poles many yaw and roll pairs give the same rotation, so the rotation is compared
        // and not the angles.
        EXPECT_TRUE(SameRotation(Quat::Euler(e), q, 2e-3));
      }
    }
  }
}

TEST(Quat, RotationsKeepLength) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> angle(-360, 360);
  std::uniform_real_distribution<float> coord(-10, 10);
  for (int i = 0; i < 300; ++i) {
    const Vector3 v{coord(rng), coord(rng), coord(rng)};
    const Vector3 w{coord(rng), coord(rng), coord(rng)};
    SCOPED_TRACE(test::Str(v) + ", " + test::Str(w));
    // One rotation from each way of building them, fed with vectors that are not normalised, so a
    // builder that forgets to normalise shows up as a wrong length.
    const Quaternion rotations[] = {
        Quat::Euler(angle(rng), angle(rng), angle(rng)),
        Quat::AngleAxis(angle(rng), w),
        Quat::LookRotation(v, w),
        Quat::FromToRotation(v, w),
        Quat::Slerp(Quat::Euler(angle(rng), 0, 0), Quat::Euler(0, angle(rng), 0), 0.3f),
    };
    for (const Quaternion& q : rotations) {
      EXPECT_TRUE(UnitQuaternion(q));
      EXPECT_NEAR(Vec3::Magnitude(q * v), Vec3::Magnitude(v), 1e-4);
    }
  }
}

TEST(Transform, TRSScalesThenRotatesThenMoves) {
  // Scale, rotation and position must apply in this order. The point (1, 0, 0) doubles to (2, 0,
  // 0), the yaw takes it to (0, 0, -2) and the move to (10, 0, -2). Rotating first would put the
  // length on z, which has scale 1, and end at (10, 0, -1).
  const Matrix4x4 m = TRS({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 1, 1});
  const Vector4 p = m * Vector4(1, 0, 0, 1);
  EXPECT_TRUE(VecNear(Vector3(p), {10, 0, -2}, 1e-5));
  const Vector4 d = m * Vector4(0, 0, 1, 0);  // a direction ignores the translation
  EXPECT_TRUE(VecNear(Vector3(d), {1, 0, 0}, 1e-5));
}

}  // namespace
}  // namespace engine
