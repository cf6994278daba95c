// Level scripts that set up rigid bodies and colliders, and a few that watch contacts or deaths:
// ignored pairs, constraints let go, solver settings, a trigger that frees its body, ragdoll
// colliders held off, a clock that stops when struck, blood on a death, and slow motion after
// each release.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/fwd.h"

// At start every collider under each object of `_ignores` ignores every collider under each of
// them (the same object included).
class PhysicsIgnore : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> _ignores;

  static void Reflect(engine::TypeBuilder<PhysicsIgnore>& t);

 protected:
  void Start() override;
};

// UnlockConstraints frees its body of every constraint.
class ConstraintsUnlocker : public engine::Component {
 public:
  void UnlockConstraints();
  static void Reflect(engine::TypeBuilder<ConstraintsUnlocker>& t);

 protected:
  void Start() override;

 private:
  bool ready_ = false;
};

// At start sets its body's solver iterations and shifts its centre of mass by `com`.
class RigidbodySettings : public engine::Component {
 public:
  int solverIterations = 6;
  int solverVelocityIterations = 1;
  engine::Vector3 com{0, 0, 0};

  static void Reflect(engine::TypeBuilder<RigidbodySettings>& t);

 protected:
  void Start() override;
};

// The hand entering its trigger makes its own body dynamic.
class UnkinematicTrigger : public engine::Component, public engine::TriggerListener {
 public:
  static void Reflect(engine::TypeBuilder<UnkinematicTrigger>& t);

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
};

// kHoldOffSeconds after start the colliders of `ragdollParts` go off; OnKill turns them on again,
// and once it has, the hold-off no longer turns them off (a body killed early must not lose them).
class DoNotUseRagdollCollider : public engine::Component {
 public:
  static constexpr float kHoldOffSeconds = 1;
  std::vector<engine::Ref<engine::Object>> ragdollParts;  // colliders

  void OnKill();
  static void Reflect(engine::TypeBuilder<DoNotUseRagdollCollider>& t);

 protected:
  void Start() override;

 private:
  void SetParts(bool on);
  bool killed_ = false;
};

// A ticking clock: a solid contact faster than `deadPower` with anything off the "Player" layer
// (7) stops its audio source.
class Clock : public engine::Component, public engine::CollisionListener {
 public:
  int deadPower = 0;

  static void Reflect(engine::TypeBuilder<Clock>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Plays `_particleSystem` whenever `_enemy` is killed and it is not playing.
class blood : public engine::Component {
 public:
  engine::Ref<engine::Object> _enemy;           // an Enemy
  engine::Ref<engine::Object> _particleSystem;  // a ParticleSystem

  static void Reflect(engine::TypeBuilder<blood>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

// About two real seconds of slow motion (time scale 0.1) after each release of the pointer. The
// time scale comes back to 1 when the slow motion ends or the component stops.
class SlowTime : public engine::Component {
 public:
  static constexpr float kSlowScale = 0.1f;
  float _interval = 0;

  static void Reflect(engine::TypeBuilder<SlowTime>& t);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  bool slowing_ = false;
};
