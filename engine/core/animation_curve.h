// A keyframed float curve, evaluated as the common engines' animation curves are: cubic Hermite
// segments between neighbouring keys, shaped by each key's tangents.
#pragma once

#include <vector>

namespace engine {

// Tangents are slopes in value per time unit; an infinite tangent on either side of a segment
// makes the segment a step that holds the left key's value.
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;

  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// How a curve continues outside its keys' time range. Clamp holds the end key's value; Loop
// repeats the range; PingPong runs it forth and back.
enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time (keys with equal times keep their given order).
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // 0 with no keys, the key's value with one key. At a time shared by several keys the last of
  // them wins, so two keys at one time make a jump. A NaN time reads as the first key's time.
  float Evaluate(float time) const;

  // Inserts keeping the keys sorted by time, after any keys already at that time.
  void AddKey(Keyframe key);

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }

  WrapMode preWrapMode = WrapMode::Clamp;   // before the first key
  WrapMode postWrapMode = WrapMode::Clamp;  // after the last key

  // A straight line from (t0, v0) to (t1, v1); a single key at (t0, v0) when t0 == t1.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1) with flat tangents at both ends (a smooth step); a single key at
  // (t0, v0) when t0 == t1.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // v from t0 to t1.
  static AnimationCurve Constant(float t0, float t1, float v);

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  float EvaluateInRange(float time) const;

  std::vector<Keyframe> keys_;
};

}  // namespace engine
