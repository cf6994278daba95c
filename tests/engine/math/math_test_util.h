// Comparison helpers for the math tests. They are computed here, in double precision, so a check
// never leans on the engine function it is testing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/math/math.h"

namespace engine::test {

// The sine and cosine of 45 degrees, and so each component of a unit vector halfway between two
// axes.
inline constexpr float kHalfSqrt2 = 0.70710678f;

// The Str overloads supply text for traces and failure messages. Streams print six significant
// digits by default, so two values can look alike and still be further apart than a tight
// tolerance.
inline std::string Str(const Vector3& v) {
  std::ostringstream out;
  out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return out.str();
}

// w comes first, in the same order as the Quaternion constructor takes its arguments.
inline std::string Str(const Quaternion& q) {
  std::ostringstream out;
  out << "(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ")";
  return out.str();
}

inline std::string Str(const Color& c) {
  std::ostringstream out;
  out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
  return out.str();
}

// Measures the largest difference on one axis, not the distance between the points, so the
// tolerance applies to each component by itself.
inline ::testing::AssertionResult VecNear(const Vector3& actual, const Vector3& expected,
                                          double tolerance) {
  const double d = std::max({std::abs(double(actual.x) - expected.x),
                             std::abs(double(actual.y) - expected.y),
                             std::abs(double(actual.z) - expected.z)});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Str(actual) << " is not " << Str(expected) << " (off by "
                                       << d << ")";
}

// Alpha counts like the other channels, so an expected colour must carry the right alpha too.
inline ::testing::AssertionResult ColorNear(const Color& actual, const Color& expected,
                                            double tolerance) {
  const double d = std::max({std::abs(double(actual.r) - expected.r),
                             std::abs(double(actual.g) - expected.g),
                             std::abs(double(actual.b) - expected.b),
                             std::abs(double(actual.a) - expected.a)});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Str(actual) << " is not " << Str(expected);
}

// Angle in degrees between the rotations two quaternions stand for (q and -q are the same), from
// the relative rotation conj(a) * b so that small angles stay exact.
inline double RotationDegrees(const Quaternion& a, const Quaternion& b) {
  const double aw = a.w, ax = a.x, ay = a.y, az = a.z;
  const double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  // For unit quaternions this is the cosine of half the angle, and (x, y, z) has the sine of half
  // the angle as its length.
  const double w = aw * bw + ax * bx + ay * by + az * bz;
  const double x = aw * bx - bw * ax - (ay * bz - az * by);
  const double y = aw * by - bw * ay - (az * bx - ax * bz);
  const double z = aw * bz - bw * az - (ax * by - ay * bx);
  // atan2 stays accurate near zero, where acos would lose digits, and a common scale of the inputs
  // cancels out. The absolute value makes q and -q equal and keeps the result within 0 to 180.
  // Identity against 90 degrees about y gives atan2(0.7071, 0.7071) = 45, doubled to 90.
  return 2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::abs(w)) * 180.0 /
         3.14159265358979323846;
}

// Looks at the rotation alone and says nothing about length, so callers pair it with
// UnitQuaternion. A tolerance of 0 works against an exact identity, because atan2(0, 1) is exactly
// zero.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               double toleranceDegrees) {
  const double d = RotationDegrees(actual, expected);
  if (d <= toleranceDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Str(actual) << " differs from " << Str(expected) << " by "
                                       << d << " degrees";
}

inline ::testing::AssertionResult UnitQuaternion(const Quaternion& q, double tolerance = 1e-5) {
  const double n = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y +
                             double(q.z) * q.z);
  if (std::abs(n - 1.0) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Str(q) << " has length " << n;
}

// Angles compared on the circle: 359.99 is near 0.
inline ::testing::AssertionResult AngleNear(double actual, double expected, double tolerance) {
  double d = std::fmod(std::abs(actual - expected), 360.0);
  // Takes the shorter way round: 359.99 against 0 gives min(359.99, 0.01) = 0.01.
  d = std::min(d, 360.0 - d);
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 360)";
}

}  // namespace engine::test
