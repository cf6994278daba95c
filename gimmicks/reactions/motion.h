// Supporting pieces of chain-reaction levels that run by themselves: a timer that raises an event,
// a constant mover and an orbiter.
#pragma once

#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace ruvemoto {

// Raises `onTimerEnd` once `duration` seconds of game time have passed since it was enabled;
// with `loop` it starts again from 0 (dropping the overshoot), else it disables itself.
class Timer : public engine::Component {
 public:
  float duration = 0;
  engine::PersistentEvent onTimerEnd;
  bool loop = false;
  float timer = 0;  // elapsed

  void Stop() { setEnabled(false); }
  static void Reflect(engine::TypeBuilder<Timer>& t);

 protected:
  void Update() override;
};

// Moves its object by `move` × `speed` per second.
class ConstantMove : public engine::Component {
 public:
  engine::Vector3 move{0, 0, 0};
  float speed = 1;

  static void Reflect(engine::TypeBuilder<ConstantMove>& t);

 protected:
  void Update() override;
};

// Circles `target` at `radius` about the world up axis, facing it, and turns the target about its
// own up axis by the same angle, every physics step.
class RotateAroundTarget : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  float radius = 5;
  float speed = 10;  // degrees per second
  engine::Vector3 offset{0, 0, 0};  // from the target to this object, set at start

  void Stop() { setEnabled(false); }
  static void Reflect(engine::TypeBuilder<RotateAroundTarget>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace ruvemoto
