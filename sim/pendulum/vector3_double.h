// Double-precision 3-vector for the chain solver.
//
// The chain is integrated in double precision so that 500 sub-steps per physics step keep the link
// lengths and the swing's energy; results go back to the engine's single-precision vectors only for
// drawing, through ToVector3.
#pragma once

#include <cmath>

#include <glm/vec3.hpp>

class Vector3Double {
 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector3Double() = default;
  constexpr Vector3Double(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  double Magnitude() const { return std::sqrt(x * x + y * y + z * z); }

  // No guard for zero: a zero vector gives NaN components. Callers that can meet one check the
  // magnitude themselves.
  Vector3Double Normalized() const { return *this / Magnitude(); }

  // Rounds each component to single precision (engine::Vector3 is glm::vec3).
  glm::vec3 ToVector3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }

  constexpr Vector3Double& operator+=(const Vector3Double& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vector3Double& operator-=(const Vector3Double& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }

  friend constexpr Vector3Double operator+(const Vector3Double& a, const Vector3Double& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3Double operator-(const Vector3Double& a, const Vector3Double& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3Double operator*(const Vector3Double& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
  }
  friend constexpr Vector3Double operator*(double s, const Vector3Double& v) { return v * s; }
  friend constexpr Vector3Double operator/(const Vector3Double& v, double s) {
    return {v.x / s, v.y / s, v.z / s};
  }

  friend constexpr bool operator==(const Vector3Double&, const Vector3Double&) = default;
};
