/*
 * Supplies the engine's scalar, vector, quaternion and colour arithmetic as free functions, much
 * of it on top of glm. They hold no state between calls; SmoothDamp, which needs a velocity from
 * frame to frame, keeps it in the caller's variable. The vector and colour Lerp functions clamp
 * through Mathf, and many quaternion functions pass their input through Quat::Normalize, which
 * replaces an unusable quaternion with the identity. Rotation angles go in and out in degrees and
 * are converted to radians inside.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// Float to int without undefined behaviour: out-of-range values saturate, NaN gives 0.
int SaturatingInt(double f) {
  // NaN has to be caught first: it fails both range tests below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(f)) return 0;
  if (f >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (f <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(f);
}

// Degrees wrapped to [0, 360) after the conversion to float, so rounding cannot yield 360.
float WrapDegrees(double degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 on the next line. A tiny
  // negative such as -1e-12 turns into a double just under 360 that rounds to 360.0f, which the
  // return maps to 0.
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0) wrapped += 360.0;
  const auto result = static_cast<float>(wrapped);
  return result >= 360.0f ? 0.0f : result;
}

// Any unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(const Vector3& v) {
  // The reference axis changes when v lies close to x, because the cross product of nearly
  // parallel vectors is too short to normalize.
  const Vector3 other = std::abs(v.x) < 0.9f ? kVectorRight : kVectorUp;
  return glm::normalize(glm::cross(v, other));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Mathf

namespace Mathf {

// NaN fails both comparisons and comes back unchanged, so Clamp01 and the functions built on it
// pass NaN on.
float Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

int Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

// The end value is subject to rounding: from 1e8 to 1 at t = 1 the float difference rounds to -1e8
// and the result is 0, not 1.
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Works for a descending range too: a = 10, b = 0, value = 2.5 gives -7.5 / -10 = 0.75. Equal ends
// return 0 instead of dividing by zero.
float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

// Takes the shorter way round and does not wrap the result: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  // Returning target itself makes the arrival exact. A negative maxDelta fails this test and moves
  // away from the target.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Within reach the target is returned as given, so the number can jump by a full turn: 350
  // towards 10 with a step of 30 gives 10, while a step of 5 gives 355.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float DeltaAngle(float current, float target) {
  // Repeat yields 0 up to 360, and the upper half is moved down, leaving a result above -180 and
  // up to 180. From 10 to 350 the difference 340 becomes -20.
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Repeat(float t, float length) {
  // floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp and the last
  // test absorb rounding, so for a positive length the result stays below length.
  const float r = Clamp(t - std::floor(t / length) * length, 0.0f, length);
  return r >= length ? 0.0f : r;
}

float PingPong(float t, float length) {
  // One full cycle is twice the length, up and back down: t = 5 with length 3 gives 3 - |5 - 3| =
  // 1.
  t = Repeat(t, length * 2.0f);
  return length - std::abs(t - length);
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The polynomial has zero slope at 0 and 1, so motion starts and stops gently; t = 0.25 becomes
  // 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// Critically damped spring (a Padé approximation of exp(-omega * dt)); the step is limited to
// maxSpeed * smoothTime and never passes the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  // The lower bound keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // With smoothTime 0.5 and a step of 0.25, omega is 4 and x is 1, so decay is 1 / 2.715, about
  // 0.368, close to exp(-1).
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  // The spring pulls towards a target no farther away than maxChange, which is how the speed limit
  // works. The real one stays in originalTarget for the overshoot test below.
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Passing the target (or starting on it) ends the motion there.
  const float before = originalTarget - current;
  const float after = originalTarget - output;
  if (before == 0.0f || (before > 0.0f) != (after > 0.0f)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

// Zero counts as positive, and SignedAngle relies on getting a nonzero factor here.
float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
  // The tolerance is a millionth of the larger magnitude, about 0.001 near 1000, with a fixed
  // floor for values near zero. Two equal infinities compare as different, since their difference
  // is NaN.
  return std::abs(b - a) < std::max(0.000001f * std::max(std::abs(a), std::abs(b)), Epsilon * 8.0f);
}

int RoundToInt(float f) {
  const double d = f;
  const double lower = std::floor(d);
  const double fraction = d - lower;
  double rounded = lower;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1.0;
  return SaturatingInt(rounded);
}

int FloorToInt(float f) { return SaturatingInt(std::floor(static_cast<double>(f))); }

int CeilToInt(float f) { return SaturatingInt(std::ceil(static_cast<double>(f))); }

bool IsFinite(float f) { return std::isfinite(f); }

}  // namespace Mathf

// ---------------------------------------------------------------------------------------------
// Vec3

namespace Vec3 {

float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }

float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }

Vector3 Normalized(const Vector3& v) {
  const float m = Magnitude(v);
  // Very short vectors become exactly zero, and LookRotation and FromToRotation compare against
  // that to detect a missing direction.
  return m > 1e-5f ? v / m : kVectorZero;
}

float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }

float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }

Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  const float lengthA = Magnitude(a);
  const float lengthB = Magnitude(b);
  // Without a direction at one end there is no arc: move in a straight line.
  if (lengthA <= 1e-5f || lengthB <= 1e-5f) return LerpUnclamped(a, b, t);
  const Vector3 dirA = a / lengthA;
  const Vector3 dirB = b / lengthB;
  const Vector3 normal = glm::cross(dirA, dirB);
  const float sine = glm::length(normal);
  const float angle = std::atan2(sine, glm::dot(dirA, dirB));
  if (angle < 1e-6f) return LerpUnclamped(a, b, t);
  // Opposite directions have no common normal: turn about any perpendicular.
  const Vector3 axis = sine > 1e-6f ? normal / sine : AnyPerpendicular(dirA);
  // Rotation about an axis perpendicular to dirA (Rodrigues without the axial term).
  const float step = angle * t;
  const Vector3 dir = dirA * std::cos(step) + glm::cross(axis, dirA) * std::sin(step);
  // Direction and length are interpolated separately: halfway between perpendicular vectors of
  // length 1 and 3 lies at 45 degrees with length 2.
  return dir * Mathf::LerpUnclamped(lengthA, lengthB, t);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  const Vector3 toTarget = target - current;
  const float sqrDistance = SqrMagnitude(toTarget);
  // The zero test prevents a division by zero below. The sign test is needed because squaring
  // would hide a negative step, which moves away from the target.
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  const float sqrLength = SqrMagnitude(onNormal);
  if (sqrLength < 1e-15f) return kVectorZero;
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2, 0,
  // 0) gives (3, 0, 0).
  return onNormal * (glm::dot(v, onNormal) / sqrLength);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
  // The normal must have unit length; any other length scales the correction by its square.
  return direction - 2.0f * glm::dot(normal, direction) * normal;
}

float Angle(const Vector3& from, const Vector3& to) {
  if (SqrMagnitude(from) < 1e-15f || SqrMagnitude(to) < 1e-15f) return 0.0f;
  // atan2 keeps precision near 0 and 180 degrees, where acos of the cosine does not.
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  // The sign tells whether the turn from one vector to the other runs with or against axis.
  // Exactly opposite vectors have a zero cross product and give +180.
  return Angle(from, to) * Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  const float sqrLength = SqrMagnitude(v);
  if (sqrLength <= maxLength * maxLength) return v;
  return v / std::sqrt(sqrLength) * maxLength;
}

Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }

bool IsFinite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace Vec3

// ---------------------------------------------------------------------------------------------
// Quat

namespace Quat {

Quaternion Euler(float x, float y, float z) {
  // The product applies right to left: z first, then x, then y. ToEuler undoes exactly this order,
  // so the two must change together.
  return AngleAxis(y, kVectorUp) * AngleAxis(x, kVectorRight) * AngleAxis(z, kVectorForward);
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

// Decomposes R = Ry * Rx * Rz in double precision. Row y of R is (cx sz, cx cz, -sx) and its
// forward column is (cx sy, -sx, cx cy); when cx vanishes only y - z (or y + z) is defined, so
// z is set to 0 and y is read from the right column.
Vector3 ToEuler(const Quaternion& q) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (!(n > 0.0) || !std::isfinite(n)) return kVectorZero;
  w /= n;
  x /= n;
  y /= n;
  z /= n;
  const double r00 = 1 - 2 * (y * y + z * z);
  const double r02 = 2 * (x * z + w * y);
  const double r10 = 2 * (x * y + w * z);
  const double r11 = 1 - 2 * (x * x + z * z);
  const double r12 = 2 * (y * z - w * x);
  const double r20 = 2 * (x * z - w * y);
  const double r22 = 1 - 2 * (x * x + y * y);
  // This is never negative, so the x angle lies between -90 and 90 before wrapping; a pitch of -10
  // is returned as 350.
  const double cosX = std::hypot(r10, r11);
  const double ax = std::atan2(-r12, cosX);
  double ay = 0, az = 0;
  if (cosX > 1e-9) {
    ay = std::atan2(r02, r22);
    az = std::atan2(r10, r11);
  } else {
    ay = std::atan2(-r20, r00);
  }
  const double toDegrees = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(ax * toDegrees), WrapDegrees(ay * toDegrees), WrapDegrees(az * toDegrees)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  const float length = glm::length(axis);
  if (!(length > 1e-12f)) return kQuaternionIdentity;
  return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / length);
}

void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis) {
  const Quaternion n = Normalize(q);
  const Vector3 v(n.x, n.y, n.z);
  const float s = glm::length(v);
  // The sine part is never negative, so the angle runs from 0 to 360. q and -q turn alike but read
  // differently: 90 degrees about an axis against 270 about its opposite.
  degrees = 2.0f * std::atan2(s, n.w) * Mathf::Rad2Deg;
  axis = s > 1e-7f ? v / s : kVectorRight;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = Vec3::Normalized(forward);
  if (f == kVectorZero) return kQuaternionIdentity;
  Vector3 right = glm::cross(up, f);
  // The cross product vanishes when up is zero or parallel to the view. Scaling the limit by the
  // squared length of up keeps a long up vector from hiding that.
  if (glm::dot(right, right) < 1e-12f * std::max(1.0f, glm::dot(up, up))) {
    // No usable up: pitch straight from the horizon (its up leans away from the view).
    const Vector3 fallbackUp =
        std::abs(f.y) < 0.999f ? kVectorUp : Vector3(0, 0, f.y > 0 ? -1.0f : 1.0f);
    right = glm::cross(fallbackUp, f);
  }
  right = glm::normalize(right);
  const Vector3 u = glm::cross(f, right);
  // The three columns are the images of the x, y and z axes, so the resulting rotation carries z
  // onto forward.
  return Normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Vec3::Normalized(from);
  const Vector3 b = Vec3::Normalized(to);
  if (a == kVectorZero || b == kVectorZero) return kQuaternionIdentity;
  // The angle comes from atan2 of sine and cosine: the cosine alone cannot tell angles near
  // 0 or 180 degrees apart in float.
  const Vector3 c = glm::cross(a, b);
  const float sine = glm::length(c);
  const float cosine = glm::dot(a, b);
  if (sine < 1e-6f) {
    // Parallel: no turn, or half a turn about any axis perpendicular to from.
    if (cosine > 0.0f) return kQuaternionIdentity;
    const Vector3 axis = AnyPerpendicular(a);
    return Quaternion(0.0f, axis.x, axis.y, axis.z);
  }
  const float half = 0.5f * std::atan2(sine, cosine);
  // c already has length sine, so dividing by it and multiplying by sin(half) gives the vector
  // part directly.
  const Vector3 v = c * (std::sin(half) / sine);
  return Normalize(Quaternion(std::cos(half), v.x, v.y, v.z));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const Quaternion from = Normalize(a);
  Quaternion to = Normalize(b);
  float cosine = glm::dot(from, to);
  // A quaternion and its negative are the same rotation; flipping one makes the blend take the
  // shorter arc.
  if (cosine < 0.0f) {
    to = -to;
    cosine = -cosine;
  }
  // For nearly equal rotations the sine below approaches zero, so a normalized straight blend
  // replaces the division.
  if (cosine > 0.9995f) return Normalize(from * (1.0f - t) + to * t);
  const float angle = std::acos(std::min(cosine, 1.0f));
  const float sine = std::sin(angle);
  const float wa = std::sin((1.0f - t) * angle) / sine;
  const float wb = std::sin(t * angle) / sine;
  return Normalize(from * wa + to * wb);
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  const Quaternion to = glm::dot(a, b) < 0.0f ? -b : b;
  // The inputs are not normalized first, so a longer quaternion pulls the blend towards itself.
  return Normalize(a * (1.0f - t) + to * t);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return Normalize(to);
  // The step becomes a fraction of the whole angle: 30 out of 90 degrees is t = 1/3. Only the
  // upper end is capped, so a negative step turns away from the target.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

Quaternion Normalize(const Quaternion& q) {
  const float length = std::sqrt(glm::dot(q, q));
  if (!(length > 1e-12f) || !std::isfinite(length)) return kQuaternionIdentity;
  return q / length;
}

float Angle(const Quaternion& a, const Quaternion& b) {
  const Quaternion r = glm::conjugate(Normalize(a)) * Normalize(b);
  const float s = glm::length(Vector3(r.x, r.y, r.z));
  // The absolute value treats q and -q as equal, which keeps the result between 0 and 180.
  return 2.0f * std::atan2(s, std::abs(r.w)) * Mathf::Rad2Deg;
}

float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }

Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

bool IsFinite(const Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace Quat

// ---------------------------------------------------------------------------------------------
// Colors

namespace Colors {

Color Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color LerpUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color HSVToRGB(float h, float s, float v, bool hdr) {
  s = Mathf::Clamp01(s);
  v = std::max(0.0f, v);
  Color c{v, v, v, 1.0f};
  if (s > 0.0f) {
    // Only the fractional part of the hue counts, so 1.25 and 0.25 give the same colour. Hue 0.25
    // at full s and v lands in sector 1 with f = 0.5, giving (0.5, 1, 0).
    const float h6 = (h - std::floor(h)) * 6.0f;
    // A tiny negative hue can round to exactly 1 and make h6 equal 6; the limit keeps it in the
    // last sector, where f = 1 yields the same red as hue 0.
    const int sector = std::min(5, static_cast<int>(std::floor(h6)));
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
      case 0: c = {v, t, p}; break;
      case 1: c = {q, v, p}; break;
      case 2: c = {p, v, t}; break;
      case 3: c = {p, q, v}; break;
      case 4: c = {t, p, v}; break;
      default: c = {v, p, q}; break;
    }
  }
  if (!hdr) {
    c.r = Mathf::Clamp01(c.r);
    c.g = Mathf::Clamp01(c.g);
    c.b = Mathf::Clamp01(c.b);
  }
  return c;
}

void RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  const float max = std::max({rgb.r, rgb.g, rgb.b});
  const float min = std::min({rgb.r, rgb.g, rgb.b});
  const float delta = max - min;
  v = max;
  s = max > 0.0f ? delta / max : 0.0f;
  // Greys have no hue, so 0 is reported and the divisions by delta are skipped.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float sixths = 0.0f;
  if (max == rgb.r) {
    sixths = (rgb.g - rgb.b) / delta;
  } else if (max == rgb.g) {
    sixths = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    sixths = 4.0f + (rgb.r - rgb.g) / delta;
  }
  h = sixths / 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 sixths, which wraps to about
  // 0.917. The next line catches a tiny negative that rounds up to 1.
  if (h < 0.0f) h += 1.0f;
  if (h >= 1.0f) h -= 1.0f;
}

namespace {
float ToGamma(float c) {
  // The straight segment near black also takes all negative values, which pow with a fractional
  // exponent would turn into NaN.
  return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
float ToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
}  // namespace

Color Gamma(const Color& linear) {
  // Alpha passes through unconverted, here and in Linear.
  return {ToGamma(linear.r), ToGamma(linear.g), ToGamma(linear.b), linear.a};
}

Color Linear(const Color& gamma) {
  return {ToLinear(gamma.r), ToLinear(gamma.g), ToLinear(gamma.b), gamma.a};
}

Color WithAlpha(const Color& c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace Colors

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  // A point is scaled first, then rotated, then moved: without rotation, scale 2 and position (5,
  // 0, 0) take (1, 0, 0) to (7, 0, 0).
  return glm::translate(Matrix4x4(1.0f), position) * glm::mat4_cast(rotation) *
         glm::scale(Matrix4x4(1.0f), scale);
}

}  // namespace engine
