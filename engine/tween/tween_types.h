// Small value types shared by tweens, sequences and the tween manager.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/math/math.h"

namespace engine {

// How repeated plays follow one another. Restart jumps back to the start value; Yoyo plays the way
// back on every second play; Incremental starts each play where the previous one ended.
enum class LoopType { Restart, Yoyo, Incremental };

// When a tween advances. Normal runs after the Update callbacks, Late after the LateUpdate
// callbacks, Fixed once per fixed (physics) step before the physics step, Manual only through
// TweenManager::ManualUpdate.
enum class UpdateType { Normal, Late, Fixed, Manual };

// Fast turns the shortest way to the end rotation (at most half a turn about the turn's axis);
// FastBeyond360 interpolates the Euler angles themselves, so (0, 720, 0) is two full turns.
enum class RotateMode { Fast, FastBeyond360 };

// Linear joins the points with straight lines; CatmullRom passes a smooth curve through every
// point; CubicBezier reads the points as start, then (control, control, end) per segment.
enum class PathType { Linear, CatmullRom, CubicBezier };

using TweenCallback = std::function<void()>;

// Identifies one tween of one manager; all zero means none.
struct TweenId {
  std::uint32_t manager = 0;
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  friend bool operator==(const TweenId&, const TweenId&) = default;
};

namespace detail {
// How a tweened value type maps onto the four float lanes the manager interpolates.
template <class T>
struct TweenValueTraits;
template <>
struct TweenValueTraits<float> {
  static constexpr int kComponents = 1;
  static constexpr bool kInteger = false;
  static Vector4 ToLanes(float v) { return {v, 0, 0, 0}; }
  static float FromLanes(const Vector4& v) { return v.x; }
};
template <>
struct TweenValueTraits<int> {
  static constexpr int kComponents = 1;
  static constexpr bool kInteger = true;  // the manager rounds lane x before handing it over
  static Vector4 ToLanes(int v) { return {static_cast<float>(v), 0, 0, 0}; }
  static int FromLanes(const Vector4& v) { return static_cast<int>(v.x); }
};
template <>
struct TweenValueTraits<Vector2> {
  static constexpr int kComponents = 2;
  static constexpr bool kInteger = false;
  static Vector4 ToLanes(const Vector2& v) { return {v.x, v.y, 0, 0}; }
  static Vector2 FromLanes(const Vector4& v) { return {v.x, v.y}; }
};
template <>
struct TweenValueTraits<Vector3> {
  static constexpr int kComponents = 3;
  static constexpr bool kInteger = false;
  static Vector4 ToLanes(const Vector3& v) { return {v.x, v.y, v.z, 0}; }
  static Vector3 FromLanes(const Vector4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct TweenValueTraits<Vector4> {
  static constexpr int kComponents = 4;
  static constexpr bool kInteger = false;
  static Vector4 ToLanes(const Vector4& v) { return v; }
  static Vector4 FromLanes(const Vector4& v) { return v; }
};
template <>
struct TweenValueTraits<Color> {
  static constexpr int kComponents = 4;
  static constexpr bool kInteger = false;
  static Vector4 ToLanes(const Color& c) { return {c.r, c.g, c.b, c.a}; }
  static Color FromLanes(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
};
}  // namespace detail

}  // namespace engine
