// The engine's math: glm types under engine names, with the engine's conventions.
//
// Conventions (every layer keeps them):
// - Left-handed, +y up, +z forward, +x right, metres.
// - Angles are degrees at every API, radians inside.
// - Euler angles apply z, then x, then y: Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right) *
//   AngleAxis(z, forward).
// - Quaternions rotate vectors as q * v; composing a * b applies b first.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/fwd.h"  // the glm types' engine names

namespace engine {

// Linear RGBA colour with components in [0, 1] (values above 1 allowed for HDR).
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vector3 kVectorZero{0, 0, 0};
inline constexpr Vector3 kVectorOne{1, 1, 1};
inline constexpr Vector3 kVectorUp{0, 1, 0};
inline constexpr Vector3 kVectorDown{0, -1, 0};
inline constexpr Vector3 kVectorRight{1, 0, 0};
inline constexpr Vector3 kVectorLeft{-1, 0, 0};
inline constexpr Vector3 kVectorForward{0, 0, 1};
inline constexpr Vector3 kVectorBack{0, 0, -1};
inline const Quaternion kQuaternionIdentity{1, 0, 0, 0};

// Scalar helpers, named as in the common engines.
namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.401298e-45f;

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);
float Lerp(float a, float b, float t);           // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);  // clamped to [0, 1]; 0 when a == b
float LerpAngle(float a, float b, float t);      // degrees, the shortest way
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float DeltaAngle(float current, float target);   // in (-180, 180]
float Repeat(float t, float length);             // in [0, length)
float PingPong(float t, float length);
float SmoothStep(float from, float to, float t);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float Sign(float f);                             // 1 for f >= 0, else -1
bool Approximately(float a, float b);
int RoundToInt(float f);                         // halves to even
int FloorToInt(float f);
int CeilToInt(float f);
bool IsFinite(float f);
}  // namespace Mathf

namespace Vec3 {
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
Vector3 Normalized(const Vector3& v);            // zero for vectors shorter than 1e-5
float Distance(const Vector3& a, const Vector3& b);
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 Slerp(const Vector3& a, const Vector3& b, float t); // direction and length interpolated
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
float Angle(const Vector3& from, const Vector3& to);                        // degrees, [0, 180]
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 Scale(const Vector3& a, const Vector3& b);
bool IsFinite(const Vector3& v);
}  // namespace Vec3

namespace Quat {
Quaternion Euler(float x, float y, float z);     // degrees, z then x then y
Quaternion Euler(const Vector3& degrees);
Vector3 ToEuler(const Quaternion& q);            // degrees, each in [0, 360)
Quaternion AngleAxis(float degrees, const Vector3& axis);
void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis);
// Rotation whose +z looks along forward and whose +y is as close to up as possible; identity for
// a zero forward. A forward along up (or a zero up) pitches straight from the horizon: looking
// down gives Euler(90, 0, 0).
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kVectorUp);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped, shortest way
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);   // normalised
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
Quaternion Inverse(const Quaternion& q);
Quaternion Normalize(const Quaternion& q);
float Angle(const Quaternion& a, const Quaternion& b);                 // degrees
float Dot(const Quaternion& a, const Quaternion& b);
Vector3 Rotate(const Quaternion& q, const Vector3& v);
bool IsFinite(const Quaternion& q);
}  // namespace Quat

namespace Colors {
Color Lerp(const Color& a, const Color& b, float t);           // t clamped
Color LerpUnclamped(const Color& a, const Color& b, float t);
// h, s, v in [0, 1]; h wraps. hdr=false clamps the result to [0, 1].
Color HSVToRGB(float h, float s, float v, bool hdr = true);
void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
Color Gamma(const Color& linear);   // linear to sRGB
Color Linear(const Color& gamma);   // sRGB to linear
Color WithAlpha(const Color& c, float a);
}  // namespace Colors

// Transform matrix of translation, rotation and scale.
Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

}  // namespace engine
