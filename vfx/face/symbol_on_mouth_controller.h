// SymbolOnMouthController: a symbol on an enemy's mouth that pulses in scale and swings from side
// to side, each on its own looping timer on the physics-step clock. The swing changes side at the
// end of every swing, so with a curve that rises and falls back to 0 the symbol goes out to one
// side and back, then to the other.
#pragma once

#include <optional>

#include "engine/core/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "gimmicks/timer/manual_timer.h"

class SymbolOnMouthController : public engine::Component {
 public:
  engine::Vector3 scaleAnimationTargetScale{0, 0, 0};  // factors of the rest scale at the pulse's peak
  engine::AnimationCurve scaleAnimationCurve;          // one pulse over the rate 0..1
  float scaleAnimationDuration = 1;                    // seconds
  float rotationAnimationAngle = 0;                    // degrees of the swing about the local z axis
  engine::AnimationCurve rotationAnimationCurve;       // one swing over the rate 0..1
  float rotationAnimationDuration = 1;                 // seconds

  // State.
  engine::Vector3 initialLocalScale{1, 1, 1};  // taken at creation
  bool isRotationRight = true;                 // side of the current swing

  const ManualTimer* ScaleTimer() const { return scaleTimer_ ? &*scaleTimer_ : nullptr; }
  const ManualTimer* RotationTimer() const { return rotationTimer_ ? &*rotationTimer_ : nullptr; }

  static void Reflect(engine::TypeBuilder<SymbolOnMouthController>& t);

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  std::optional<ManualTimer> scaleTimer_;
  std::optional<ManualTimer> rotationTimer_;
};
