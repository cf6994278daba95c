// Level scripts that teleport, launch and spawn: portals, a train sent off by a dead body, a
// pitcher, a fountain of particles, jumpers, a pulley, and a respawning prop.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/fwd.h"
#include "engine/render/fwd.h"

// An enemy with a body entering its trigger is taken to `exitPortal`, its body stopped.
class EnemyPortal : public engine::Component, public engine::TriggerListener {
 public:
  engine::Ref<engine::GameObject> exitPortal;
  engine::Ref<engine::Object> enemyRigidbody;  // the last enemy body sent through

  static void Reflect(engine::TypeBuilder<EnemyPortal>& t);

 protected:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  bool ready_ = false;
};

// A body entering its trigger comes out of `exitPortal` (at its position and rotation), moving
// along the exit's forward axis at the speed it came in with.
class PortalA : public engine::Component, public engine::TriggerListener {
 public:
  engine::Ref<engine::GameObject> exitPortal;

  static void Reflect(engine::TypeBuilder<PortalA>& t);

 protected:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  bool ready_ = false;
};

// Marks an exit; it sends nothing back.
class PortalB : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<PortalB>& t);
};

// A dead body (layer 6) landing on it sends `_train` along world x to kEndX at `_speed`.
class TriggerTrain : public engine::Component, public engine::CollisionListener {
 public:
  static constexpr float kEndX = 50;
  engine::Ref<engine::GameObject> _train;
  float _speed = 30;
  bool sent = false;

  static void Reflect(engine::TypeBuilder<TriggerTrain>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool ready_ = false;
};

// OnAction throws a copy of `_ball` from `_releasePoint` (local) at a velocity drawn per axis
// between `_minPower` and `_maxPower`.
class Pitcher : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _ball;  // a template with a rigid body
  engine::Vector3 _releasePoint{0, 0, 0};
  engine::Vector3 _minPower{-1, 1, -50};
  engine::Vector3 _maxPower{1, 3, -40};

  void OnAction();
  static void Reflect(engine::TypeBuilder<Pitcher>& t);

 protected:
  void Start() override;

 private:
  bool ready_ = false;
};

// Whatever enters its trigger gets a copy of `particle` where it entered; a copy of a burst that
// does not loop removes itself when it has played.
class Fountain : public engine::Component, public engine::TriggerListener {
 public:
  engine::Ref<engine::GameObject> particle;  // a particle-system template

  static void Reflect(engine::TypeBuilder<Fountain>& t);

 protected:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  bool ready_ = false;
};

// Every solid contact throws its body straight up at `jumpForce`.
class Jump : public engine::Component, public engine::CollisionListener {
 public:
  int jumpForce = 0;
  engine::Ref<engine::Object> rb;  // its own body when empty

  static void Reflect(engine::TypeBuilder<Jump>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// As Jump, after a delay drawn from [0, 1] s, saying "飛ぶぞ" at the contact.
class JumpChick : public engine::Component, public engine::CollisionListener {
 public:
  int jumpForce = 0;
  engine::Ref<engine::Object> rb;

  static void Reflect(engine::TypeBuilder<JumpChick>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Turns `rotationAnchor` by `deltaRotationSpeed` degrees about its local z every physics step;
// OnGimmick drops `_rigidbody` (dynamic, with gravity) and shows `_fakePhysicalCollider`.
class PulleyController : public engine::Component {
 public:
  engine::Ref<engine::GameObject> rotationAnchor;
  float deltaRotationSpeed = 1;
  engine::Ref<engine::Object> _rigidbody;
  engine::Ref<engine::GameObject> _fakePhysicalCollider;

  void OnGimmick();
  static void Reflect(engine::TypeBuilder<PulleyController>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  bool ready_ = false;
};

// A prop that comes back: a copy of `template_` stands under it, and 1.5 s after the hand touches
// the newest copy a new one appears (the older copies stay where they were knocked to).
class dv_13 : public engine::Component {
 public:
  static constexpr float kRespawnSeconds = 1.5f;
  engine::Ref<engine::GameObject> template_;  // serialised as "template"
  int spawned = 0;

  static void Reflect(engine::TypeBuilder<dv_13>& t);

 protected:
  void Start() override;

 private:
  void Spawn();
  engine::Ref<engine::GameObject> current_;  // the newest copy: only its touch asks for the next
  bool waiting_ = false;
};
