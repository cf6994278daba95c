// Level scripts that kill on contact, turn contacts and kill counts into editor-wired events, and
// shoot or carry enemies. Names that begin with dv_ or Ostel belong to particular level sets.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/physics/collision.h"
#include "engine/physics/fwd.h"

// A living enemy whose body enters its trigger dies by a punch at the point nearest this object.
class dv_7_hand : public engine::Component, public engine::TriggerListener {
 public:
  static void Reflect(engine::TypeBuilder<dv_7_hand>& t);

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
};

// A living enemy whose body touches it solidly dies by power at the first contact point.
class dv_11 : public engine::Component, public engine::CollisionListener {
 public:
  static void Reflect(engine::TypeBuilder<dv_11>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// As dv_11, once SetActiveCheckFlag has armed it.
class OstelKillGimmick : public engine::Component, public engine::CollisionListener {
 public:
  bool checkKill = false;

  void SetActiveCheckFlag() { checkKill = true; }
  static void Reflect(engine::TypeBuilder<OstelKillGimmick>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Raises `onGimmick` on a solid contact with an object named "…Enemy…" or on the "RagDoll" layer.
class OstelExplosive : public engine::Component, public engine::CollisionListener {
 public:
  engine::PersistentEvent onGimmick;

  static void Reflect(engine::TypeBuilder<OstelExplosive>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Raises `onKillEvent` once, when exactly `eventKillCount` of `enemies` have been killed.
class OstelKillCountEvent : public engine::Component {
 public:
  engine::PersistentEvent onKillEvent;
  int eventKillCount = 0;
  std::vector<engine::Ref<engine::Object>> enemies;  // Enemy components, or objects carrying one
  bool hasCalledEvent = false;

  static void Reflect(engine::TypeBuilder<OstelKillCountEvent>& t);

 protected:
  void Start() override;
  void Update() override;
};

// SetGravityEnable turns gravity on for `rigidbody`.
class OstelGravityEnableEvent : public engine::Component {
 public:
  engine::Ref<engine::Object> rigidbody;

  void SetGravityEnable();
  static void Reflect(engine::TypeBuilder<OstelGravityEnableEvent>& t);

 protected:
  void Start() override;

 private:
  bool ready_ = false;
};

// ActiveEvent activates `target`.
class OstelSetActiveEvent : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;

  void ActiveEvent();
  static void Reflect(engine::TypeBuilder<OstelSetActiveEvent>& t);

 protected:
  void Start() override;

 private:
  bool ready_ = false;
};

// Sets off every explosive inside its trigger, on each physics step it is there.
class FireTrigger1 : public engine::Component, public engine::TriggerListener {
 public:
  static void Reflect(engine::TypeBuilder<FireTrigger1>& t);

 protected:
  void OnTriggerStay(engine::Collider* other) override;
};

// A human cannonball: when the hand enters its trigger, `enemy` dies by a punch, `explosion`
// shows, and on each of the next kPushSteps physics steps every ragdoll body of the enemy gains
// `forward`'s forward axis × `force` of velocity.
class CannonHuman : public engine::Component, public engine::TriggerListener {
 public:
  static constexpr int kPushSteps = 5;
  engine::Ref<engine::Object> enemy;  // an Enemy
  engine::Ref<engine::GameObject> forward;
  engine::Ref<engine::GameObject> explosion;
  float force = 0;
  int pushesLeft = 0;  // the running shot's steps still to push

  static void Reflect(engine::TypeBuilder<CannonHuman>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  bool ready_ = false;
};

// A train carrying `enemies` on its fixed `joints` (one each, in order). The hand's touch starts it
// at kSpeed along z; a killed rider's joint goes (it falls off); entering a trigger named
// "EndTrigger" kills every rider left, throws them forward and stops the train.
class dv_4_Train : public engine::Component, public engine::CollisionListener, public engine::TriggerListener {
 public:
  static constexpr float kSpeed = 150;
  static constexpr float kThrow = 100;
  bool run = false;
  engine::Ref<engine::Object> rigidbody;           // its own body when empty
  std::vector<engine::Ref<engine::Object>> joints;  // FixedJoints
  std::vector<engine::Ref<engine::Object>> enemies;

  static void Reflect(engine::TypeBuilder<dv_4_Train>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  engine::Rigidbody* Body() const;
  void DropJoint(std::size_t i);
  bool ready_ = false;
};
