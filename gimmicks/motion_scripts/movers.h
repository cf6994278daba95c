// Level scripts that move enemies and props: a dodge back and forth, a move on call, a circle about
// the origin, a rocking turn, jumps out of a hole, and a dead enemy sliding away.
#pragma once

#include <optional>
#include <vector>

#include "engine/anim/fwd.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/tween/tween.h"
#include "game/routines/manual_coroutine.h"

// After `startDelay`, moves its body by `_move` over `_duration` after `delay1`, then (with `loop`)
// back after `delay2`, and so on for ever. Kill stops it where it is and removes the component.
class Doge : public engine::Component {
 public:
  bool loop = true;
  engine::Vector3 _move{0, 0, 0};
  float _duration = 1;
  float startDelay = 0;
  float delay1 = 0;
  float delay2 = 0;
  engine::Ease _ease = engine::Ease::Linear;
  engine::Ref<engine::Object> rb;  // a Rigidbody; empty: its own
  engine::Vector3 startPos{0, 0, 0};
  engine::Vector3 pos{0, 0, 0};  // the far point
  engine::Sequence tween;

  void Kill();
  static void Reflect(engine::TypeBuilder<Doge>& t);

 protected:
  void Start() override;
};

// Move(point) carries its body to the point's position over `duration`, linear, ending exactly
// there, and meanwhile scales it to 2 along each axis (each axis keeping its sign).
class Mover : public engine::Component {
 public:
  float duration = 1;
  engine::Ref<engine::Object> _rb;  // a Rigidbody; empty: its own, else the transform moves

  void Move(engine::GameObject* point);
  static void Reflect(engine::TypeBuilder<Mover>& t);
};

// Carries `enemy` round a circle of radius 2 about the world origin, once every 6 s, facing along
// the circle, while it lives. The colliders of `ignoreA` stop touching those of `ignoreB`.
class dv_1 : public engine::Component {
 public:
  static constexpr float kPeriod = 6;
  static constexpr float kRadius = 2;

  engine::Ref<engine::Object> enemy;  // an Enemy
  float timeOffset = 0;
  std::vector<engine::Ref<engine::Object>> ignoreA;  // Colliders
  std::vector<engine::Ref<engine::Object>> ignoreB;  // Colliders
  float cycleTime = 0;                                // "time": seconds into the lap

  static void Reflect(engine::TypeBuilder<dv_1>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  bool ready_ = false;
};

// Rocks its object between the rotations `from` and `to`, 0.8 s each way, with its animator at
// double speed; the rocking holds still while `enemy` is killed.
class dv_10 : public engine::Component {
 public:
  static constexpr float kSwing = 0.8f;

  engine::Ref<engine::Object> enemy;     // an Enemy
  engine::Ref<engine::Object> animator;  // an Animator
  engine::Quaternion from{1, 0, 0, 0};
  engine::Quaternion to{1, 0, 0, 0};
  std::optional<ManualCoroutine> coStart;

  static void Reflect(engine::TypeBuilder<dv_10>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine CoStart();
  void Turn(const engine::Quaternion& a, const engine::Quaternion& b, float t);
};

// Every `jumpInterval` (and never while still in the air) its body leaps up at `jumpPower`; a solid
// contact with an object named "Ground" lands it.
class HoleGroundJumpingEnemy : public engine::Component, public engine::CollisionListener {
 public:
  float jumpPower = 10;
  float jumpInterval = 3;
  bool isJumping = false;

  int jumps() const { return jumps_; }
  static void Reflect(engine::TypeBuilder<HoleGroundJumpingEnemy>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine CoJump();
  int jumps_ = 0;
};

// Once `enemy` is killed, every frame sends it 1 unit further along world x, due half a second
// later: the dead body keeps sliding away.
class GoodByeDeathPerson : public engine::Component {
 public:
  static constexpr float kStep = 1;
  static constexpr float kLead = 0.5f;

  engine::Ref<engine::Object> enemy;  // an Enemy

  static void Reflect(engine::TypeBuilder<GoodByeDeathPerson>& t);

 protected:
  void Start() override;
  void Update() override;
};
