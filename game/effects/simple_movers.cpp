/*
 * Drives two endless movers with tweens. SimpleMoveLoop chains single moves, each completion
 * callback starting the next one, while SimpleRotation leaves the repeating to one tween with
 * endless loops. In both, the tween member holds the running tween, so Kill and OnDestroy can stop
 * it at any moment.
 */
#include "game/effects/simple_movers.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"

void SimpleMoveLoop::Reflect(engine::TypeBuilder<SimpleMoveLoop>& t) {
  t.Field("loop", &SimpleMoveLoop::loop)
      .Field("_move", &SimpleMoveLoop::_move)
      .Field("_duration", &SimpleMoveLoop::_duration)
      .Field("startDelay", &SimpleMoveLoop::startDelay)
      .Field("delay1", &SimpleMoveLoop::delay1)
      .Field("delay2", &SimpleMoveLoop::delay2)
      .Field("_ease", &SimpleMoveLoop::_ease)
      .Method("Kill", &SimpleMoveLoop::Kill);
}

void SimpleMoveLoop::Start() {
  startPos = transform().position();
  // Both ends are world positions fixed here, so the path does not follow a parent that moves
  // later. With startDelay 1 and delay1 0.5 the first move waits 1.5 s, later ones 0.5 s.
  pos = startPos + _move;
  // The start delay runs on the tween's own delay, so Kill stops a move that has not begun yet.
  MoveOut(startDelay + delay1);
}

void SimpleMoveLoop::MoveOut(float delay) {
  // The callback holds a Ref instead of a bare this, so it can test whether the component still
  // exists when the move ends.
  engine::Ref<SimpleMoveLoop> self(this);
  tween = engine::Tween::Move(transform(), pos, _duration)
              .SetEase(_ease)
              .SetDelay(delay)
              .SetUpdate(engine::UpdateType::Fixed)
              .OnComplete([self] {
                // The flag is read at the end of each outward move: clearing it lets the object
                // finish a round trip and come to rest at the far end.
                if (self && self->loop) self->MoveBack();
              });
}

void SimpleMoveLoop::MoveBack() {
  engine::Ref<SimpleMoveLoop> self(this);
  tween = engine::Tween::Move(transform(), startPos, _duration)
              .SetEase(_ease)
              .SetDelay(delay2)
              .SetUpdate(engine::UpdateType::Fixed)
              .OnComplete([self] {
                if (self) self->MoveOut(self->delay1);
              });
}

void SimpleMoveLoop::Kill() {
  tween.Kill();
  scene().Destroy(*this);
}

void SimpleRotation::Reflect(engine::TypeBuilder<SimpleRotation>& t) {
  t.Field("_rotation", &SimpleRotation::_rotation)
      .Field("_duration", &SimpleRotation::_duration)
      .Field("delay", &SimpleRotation::delay)
      .Field("_ease", &SimpleRotation::_ease)
      .Method("Kill", &SimpleRotation::Kill);
}

void SimpleRotation::Start() {
  // Restart begins each play from the same starting rotation, so a whole turn such as 360 degrees
  // runs on without a seam, while 90 would jump back.
  tween = engine::Tween::LocalRotate(transform(), _rotation, _duration, engine::RotateMode::FastBeyond360)
              .SetRelative()
              .SetEase(_ease)
              .SetLoops(-1, engine::LoopType::Restart)
              .SetDelay(delay)
              .SetUpdate(engine::UpdateType::Fixed);
}

void SimpleRotation::Kill() {
  tween.Kill();
  scene().Destroy(*this);
}
