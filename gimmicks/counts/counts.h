// Enemy-count handlers, hand-triggered components and small physics helpers: reinforcements that
// appear as the level's enemies fall, a character that starts its animation when its side is
// wiped out or when it lands, enemies that look at what the hand struck or lose their
// constraints, a shield, and bodies that keep spinning, keep their rotation or start spinning.
//
// An enemy is standing when it is in the level's enemy list, not killed and shown: an enemy held
// back under the EnemyParent (a reinforcement not yet released) counts for the level's win but not
// as standing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/fwd.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"

class EnemyParent;

namespace Orvane::Tobrin {

// The standing enemies of a level's enemy list.
int StandingEnemies(const EnemyParent& parent);

// One reinforcement: its object is shown `delayActive` seconds after the number of standing
// enemies falls to `fireCount` or below.
struct WaitingEnemy {
  engine::Ref<engine::GameObject> gameObject;
  int fireCount = 0;
  float delayActive = 0;

  static void Reflect(engine::TypeBuilder<WaitingEnemy>& t);
};

struct WaitingEnemyCondition {
  WaitingEnemy waiting_enemy;
  bool is_triggered = false;

  static void Reflect(engine::TypeBuilder<WaitingEnemyCondition>& t);
};

// Holds its waiting enemies back from the start and releases them in list order, at most one a
// frame, each once, as the count of standing enemies falls.
class EnemyWipeoutActiveHandler : public engine::Component {
 public:
  engine::Ref<engine::Object> enemy_parent;  // an EnemyParent
  std::vector<WaitingEnemy> waitingEnemies;
  std::vector<WaitingEnemyCondition> waitingEnemyConditions;  // built at start

  engine::Routine SetActiveWithDelay(engine::Ref<engine::GameObject> obj, float delayActive);
  static void Reflect(engine::TypeBuilder<EnemyWipeoutActiveHandler>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

// When the standing enemies fall to `fireCount` or below, plays "Animations/<animationName>" on
// the animator of its object (or below) after `delayAnimation` seconds, once.
class EnemyWipeoutAnimatorHandler : public engine::Component {
 public:
  engine::Ref<engine::Object> enemy_parent;  // an EnemyParent
  std::string animationName = "Walk";
  float delayAnimation = 0;
  int fireCount = 0;
  bool is_triggered = false;
  std::shared_ptr<engine::AnimatorOverrideController> overrideAnimationController;

  static void Reflect(engine::TypeBuilder<EnemyWipeoutAnimatorHandler>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine CoPlay();
  bool ready_ = false;
};

// On its first solid contact with an object named exactly `ground_name`, plays
// "Animations/<animationName>" on its animator after `delayAnimation` seconds.
class Landing : public engine::Component, public engine::CollisionListener {
 public:
  std::string animationName = "Walk";
  float delayAnimation = 0;
  std::string ground_name = "Ground";
  bool is_triggered = false;
  std::shared_ptr<engine::AnimatorOverrideController> overrideAnimationController;
  engine::Ref<engine::Object> rb;  // kept for content; not read

  static void Reflect(engine::TypeBuilder<Landing>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine CoPlay();
};

// A contact by the hand makes every standing enemy whose name contains `enemy_name` look at it.
class ForceLookAt : public engine::Component, public engine::CollisionListener {
 public:
  engine::Ref<engine::Object> enemy_parent;  // an EnemyParent
  std::string enemy_name = "look";

  static void Reflect(engine::TypeBuilder<ForceLookAt>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool ready_ = false;
};

// A contact by the hand frees every constraint of the bodies of the standing enemies whose name
// contains `enemy_name`.
class ForceSetConstraintsNone : public engine::Component, public engine::CollisionListener {
 public:
  engine::Ref<engine::Object> enemy_parent;  // an EnemyParent
  std::string enemy_name = "noconstraints";

  static void Reflect(engine::TypeBuilder<ForceSetConstraintsNone>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool ready_ = false;
};

// Takes the first blow in place of its bearer: the bearer's body collider is off for
// `disableDuration` seconds. Every blow is logged.
class Shield : public engine::Component, public engine::CollisionListener {
 public:
  engine::Ref<engine::Object> enemy;  // an Enemy
  float disableDuration = 0.2f;
  bool is_triggered = false;

  static void Reflect(engine::TypeBuilder<Shield>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine CoProtect(engine::Ref<engine::Collider> collider);
  bool ready_ = false;
};

// Applies `rotationSpeed` as a torque every physics step (the spin cap raised to 100 rad/s).
class ContinuousRotation : public engine::Component {
 public:
  engine::Vector3 rotationSpeed{0, 0, 0};

  static void Reflect(engine::TypeBuilder<ContinuousRotation>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
};

// Follows `parentTransform` (default: its own parent) at the offset it had at start, which does not
// turn with the parent, and keeps its own local rotation and no spin.
class FreezeRotation : public engine::Component {
 public:
  engine::Ref<engine::GameObject> parentTransform;
  engine::Ref<engine::Object> rb;  // a Rigidbody; empty: its own
  engine::Quaternion initialLocalRotation{1, 0, 0, 0};
  engine::Vector3 initialPositionDir{0, 0, 0};

  static void Reflect(engine::TypeBuilder<FreezeRotation>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  bool ready_ = false;
};

// Starts its body spinning at `initialAngularVelocity` (rad/s); with `stopIfCollisionEnter` a
// solid contact stops the spin.
class InitialAngularVelocity : public engine::Component, public engine::CollisionListener {
 public:
  engine::Vector3 initialAngularVelocity{0, 0, 0};
  bool stopIfCollisionEnter = false;
  engine::Ref<engine::Object> rb;  // a Rigidbody; empty: its own

  static void Reflect(engine::TypeBuilder<InitialAngularVelocity>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace Orvane::Tobrin
