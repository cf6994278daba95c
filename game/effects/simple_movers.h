// Two looping movers for level content; both tween on the physics step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"

// Moves its object by `_move` and, when `loop`, back again, for ever.
class SimpleMoveLoop : public engine::Component {
 public:
  bool loop = false;
  engine::Vector3 _move{0, 0, 0};
  float _duration = 1;
  float startDelay = 0;  // before the first move
  float delay1 = 0;      // before each move out
  float delay2 = 0;      // before each move back
  engine::Ease _ease = engine::Ease::Unset;
  engine::Vector3 startPos{0, 0, 0};  // set at start
  engine::Vector3 pos{0, 0, 0};       // set at start: startPos + _move
  engine::Tween tween;

  // Stops the movement where it is and removes the component.
  void Kill();

  static void Reflect(engine::TypeBuilder<SimpleMoveLoop>& t);

 protected:
  void Start() override;
  void OnDestroy() override { tween.Kill(); }

 private:
  void MoveOut(float delay);
  void MoveBack();
};

// Turns its object's local rotation by `_rotation` (whole turns allowed) again and again.
class SimpleRotation : public engine::Component {
 public:
  engine::Vector3 _rotation{0, 0, 0};  // Euler degrees per play
  float _duration = 1;
  float delay = 0;  // before the first play only
  engine::Ease _ease = engine::Ease::Unset;
  engine::Tween tween;

  // Stops the rotation where it is and removes the component.
  void Kill();

  static void Reflect(engine::TypeBuilder<SimpleRotation>& t);

 protected:
  void Start() override;
  void OnDestroy() override { tween.Kill(); }
};
