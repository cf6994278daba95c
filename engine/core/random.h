// The engine's random generator: xorshift128, seeded through splitmix so nearby seeds give
// unrelated sequences. Every draw takes a fixed number of steps, so two generators with the same
// state stay in step whatever values they produce; State lets a run be saved and replayed.
#pragma once

#include <cstdint>

#include "engine/math/math.h"

namespace engine {

class Random {
 public:
  struct State {
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend bool operator==(const State&, const State&) = default;
  };

  explicit Random(std::uint32_t seed = 0);

  void InitState(int seed);

  // [min, max); min when max == min; when max < min, a value in (max, min].
  int Range(int minInclusive, int maxExclusive);
  // Between the two bounds, both included, whichever is larger.
  float Range(float minInclusive, float maxInclusive);
  float value();  // [0, 1], both ends included

  Vector3 insideUnitSphere();  // uniform in the ball of radius 1
  Vector3 onUnitSphere();      // uniform on the sphere, length 1
  Vector2 insideUnitCircle();  // uniform in the disc of radius 1

  State state() const { return state_; }
  void setState(const State& state);  // an all-zero state (which would stick at zero) is reseeded

 private:
  std::uint32_t Next();

  State state_;
};

}  // namespace engine
