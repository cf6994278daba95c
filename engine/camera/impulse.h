// Camera impulses: short shakes that sources send and listeners feel.
//
// An ImpulseSource sends an impulse: a velocity (direction and strength, world units) played
// through a signal shape over a duration. Every ImpulseListener of the scene adds the sum of the
// running impulses to its object's position, late in the frame after the camera brains have
// written their pose, so the shake rides on top of what the brain chose and virtual cameras never
// move. The offset is taken off again at the start of the next frame (unless something else moved
// the object meanwhile), so gameplay reads the steady pose; every shape ends at zero.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace engine {

enum class ImpulseShape {
  Bump,       // one smooth push along the velocity and back
  Recoil,     // a sudden kick along the velocity that eases back
  Rumble,     // a shake back and forth along the velocity, dying away
  Explosion,  // a shake on every axis, strongest at once, dying away
};

// The offset of a shape at progress u in [0, 1] for `velocity`; zero at u >= 1.
Vector3 EvaluateImpulse(ImpulseShape shape, float u, const Vector3& velocity);

struct Impulse {
  Vector3 velocity{0, -1, 0};
  ImpulseShape shape = ImpulseShape::Bump;
  float duration = 0.2f;  // seconds of scaled time
  float elapsed = 0;
};

class ImpulseSource : public Component {
 public:
  ImpulseShape shape = ImpulseShape::Bump;
  float amplitude = 1;                // multiplies the velocity
  float duration = 0.2f;              // seconds; 0 or less sends nothing
  Vector3 defaultVelocity{0, -1, 0};  // used by GenerateImpulse()

  void GenerateImpulse();
  void GenerateImpulse(const Vector3& velocity);

  static void Reflect(TypeBuilder<ImpulseSource>& t);
};

class ImpulseListener : public Component {
 public:
  float gain = 1;  // multiplies the felt offset

  // The offset added in the last late frame (zero once it was taken off).
  const Vector3& appliedOffset() const { return applied_; }

  static void Reflect(TypeBuilder<ImpulseListener>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraSystem;
  void Apply(const Vector3& offset);
  void Restore();

  Vector3 applied_{0, 0, 0};
  std::uint32_t versionAfterApply_ = 0;
};

}  // namespace engine
