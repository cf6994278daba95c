/*
 * Drives the symbol's local scale and rotation from two independent looping timers. Awake records
 * the rest scale and starts both; each FixedUpdate advances a timer, runs its rate through a curve
 * clamped to 0..1, and writes the result to the transform.
 */
#include "vfx/face/symbol_on_mouth_controller.h"

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

void SymbolOnMouthController::Reflect(engine::TypeBuilder<SymbolOnMouthController>& t) {
  t.Field("scaleAnimationTargetScale", &SymbolOnMouthController::scaleAnimationTargetScale)
      .Field("scaleAnimationCurve", &SymbolOnMouthController::scaleAnimationCurve)
      .Field("scaleAnimationDuration", &SymbolOnMouthController::scaleAnimationDuration)
      .Field("rotationAnimationAngle", &SymbolOnMouthController::rotationAnimationAngle)
      .Field("rotationAnimationCurve", &SymbolOnMouthController::rotationAnimationCurve)
      .Field("rotationAnimationDuration", &SymbolOnMouthController::rotationAnimationDuration);
}

void SymbolOnMouthController::Awake() {
  // Taken once, so each step computes from the rest scale and no error builds up from step to
  // step.
  initialLocalScale = transform().localScale();
  scaleTimer_.emplace(scene().time(), scaleAnimationDuration);
  scaleTimer_->EnabledLoop(true);
  scaleTimer_->Start();
  rotationTimer_.emplace(scene().time(), rotationAnimationDuration);
  rotationTimer_->EnabledLoop(true);
  rotationTimer_->OnCompleted.Add([this] { isRotationRight = !isRotationRight; });
  rotationTimer_->Start();
}

void SymbolOnMouthController::FixedUpdate() {
  if (!scaleTimer_ || !rotationTimer_) return;
  scaleTimer_->ManualFixedUpdate();
  const float k = engine::Mathf::Clamp01(scaleAnimationCurve.Evaluate(scaleTimer_->Rate()));
  const engine::Vector3 peak = initialLocalScale * scaleAnimationTargetScale;
  // Blends from rest to peak: rest 2 with factor 1.5 peaks at 3, so k = 0.5 gives 2.5.
  transform().setLocalScale(initialLocalScale + (peak - initialLocalScale) * k);

  rotationTimer_->ManualFixedUpdate();
  const float e = engine::Mathf::Clamp01(rotationAnimationCurve.Evaluate(rotationTimer_->Rate()));
  const float angle = rotationAnimationAngle * e * (isRotationRight ? 1.0f : -1.0f);
  // The whole local rotation is replaced, with a constant half turn about y; an angle of 20 at e =
  // 0.5 gives 10 or -10 about z.
  transform().setLocalRotation(engine::Quat::Euler(0, 180, angle));
}
