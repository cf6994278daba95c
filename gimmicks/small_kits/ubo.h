// The Ubo kit: rotators, a conveyor floor, a cockroach's animation targets, a body whose
// constraints let go, and appearances and a driving car set off by an enemy's death.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/fwd.h"

namespace Ubo {

// Turns its object by (`rotateX`, `rotateY`, `rotateZ`) degrees a second about its own axes: its
// rigid body through MoveRotation on the physics step when `isPysics`, else its transform every
// frame.
class RotateController : public engine::Component {
 public:
  float rotateX = 0, rotateY = 0, rotateZ = 0;
  engine::Vector3 rotVelocity{0, 0, 0};
  engine::Ref<engine::Object> rotRigidbody;  // its own body when left empty
  engine::Quaternion deltaRotation{1, 0, 0, 0};
  bool isPysics = true;

  static void Reflect(engine::TypeBuilder<RotateController>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
};

// Animation-event targets of a cockroach: Death fires the animator trigger "dead", Lost removes it.
class GokiEvent : public engine::Component {
 public:
  engine::Ref<engine::Object> cockroachAnim;  // an Animator

  void Death();
  void Lost();
  static void Reflect(engine::TypeBuilder<GokiEvent>& t);
};

// Spread frees its body of every constraint (a pile that bursts apart).
class CocoSpread : public engine::Component {
 public:
  engine::Ref<engine::Object> rb;  // its own body when left empty

  void Spread();
  static void Reflect(engine::TypeBuilder<CocoSpread>& t);
};

// Shows `targetObj` once its enemy is killed.
class EnemyDeadEvent : public engine::Component {
 public:
  engine::Ref<engine::Object> _enemy;  // its own Enemy when left empty
  engine::Ref<engine::GameObject> targetObj;
  bool isDead = false;

  void Appear();
  static void Reflect(engine::TypeBuilder<EnemyDeadEvent>& t);

 protected:
  void Update() override;
};

// Pushes `targetRB` with `force` every physics step once ObjAddForce has been called, moving only
// along x (a car that drives off); ObjAppear shows `targetObj`.
class GimicEvents : public engine::Component {
 public:
  engine::Ref<engine::GameObject> targetObj;
  engine::Ref<engine::Object> targetRB;  // the body of `targetObj` when left empty
  engine::Vector3 force{0, 0, 0};
  bool isForce = false;

  void ObjAddForce();
  void ObjAppear();
  static void Reflect(engine::TypeBuilder<GimicEvents>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
};

// Starts its GimicEvents' push once its enemy (the driver) is killed.
class EnemyDeadCarEvent : public engine::Component {
 public:
  engine::Ref<engine::Object> _enemy;  // its own Enemy when left empty
  engine::Ref<engine::Object> GE;      // a GimicEvents
  bool isDead = false;

  static void Reflect(engine::TypeBuilder<EnemyDeadCarEvent>& t);

 protected:
  void Update() override;
};

// A conveyor floor: every body lying on it is accelerated by `_forcePower` along
// `DriveDirection` while it moves slower than `TargetDriveSpeed` that way. `IsOn` only changes
// what CurrentSpeed reports.
class FloorMove : public engine::Component, public engine::CollisionListener {
 public:
  bool IsOn = true;
  float TargetDriveSpeed = 3;
  float _forcePower = 50;
  engine::Vector3 DriveDirection{0, 0, 1};
  float _currentSpeed = 0;
  std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;

  float CurrentSpeed() const { return _currentSpeed; }
  static void Reflect(engine::TypeBuilder<FloorMove>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
};

}  // namespace Ubo
