/*
 * Both components build one engine tween in Start and keep no handle to it.
 */
#include "gimmicks/tweens/rotate_tween.h"

#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/tween/tween.h"

void RotateTween::Reflect(engine::TypeBuilder<RotateTween>& t) {
  t.Field("openDuration", &RotateTween::openDuration)
      .Field("rotateAmount", &RotateTween::rotateAmount)
      .Field("targetAxisVector", &RotateTween::targetAxisVector)
      .Field("isKeepDefaultRotation", &RotateTween::isKeepDefaultRotation)
      .Field("delayTime", &RotateTween::delayTime);
}

void RotateTween::Start() {
  engine::Vector3 to = targetAxisVector * rotateAmount;
  // With the defaults and local angles of (0, 30, 0) the target is (0, 90, 0) + (0, 30, 0) = (0,
  // 120, 0).
  if (isKeepDefaultRotation) to += transform().localEulerAngles();
  engine::Tween::LocalRotate(transform(), to, openDuration, engine::RotateMode::Fast).SetDelay(delayTime);
}

void TweenTest::Start() {
  // The end point is fixed here once, so Yoyo swings between it and the start, one second each
  // way.
  engine::Tween::Move(transform(), transform().position() + engine::Vector3(3, 3, 3), 1)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetUpdate(engine::UpdateType::Fixed);
}
