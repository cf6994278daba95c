// The prop kit's switches and event sources: a push button, trigger volumes, an enemy's death, a
// swelling blend shape, a charge, a death timer, a closing puzzle and an enemy that hops away from
// the aim. Each raises editor-wired events or offers operations for them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"

namespace vesolo_mi {

// OnPushed: `buttonTop` dips to the button's own position over 0.1 s; then `onPushed` is raised and
// the top rises back over 0.2 s. Presses while one runs are ignored.
class GimiicButton : public engine::Component {
 public:
  engine::Ref<engine::GameObject> buttonTop;
  float ratio = 0.9f;  // kept for content; not read
  engine::PersistentEvent onPushed;

  void OnPushed();
  bool pressing() const { return pressing_; }
  static void Reflect(engine::TypeBuilder<GimiicButton>& t);

 protected:
  void Start() override;

 private:
  bool ready_ = false;
  bool pressing_ = false;
  engine::Vector3 rest_{0, 0, 0};
};

// Raises `onTriggerEnter` when anything starts to overlap its trigger, `onTriggerExit` when it stops.
class TriggerEventer : public engine::Component, public engine::TriggerListener {
 public:
  engine::PersistentEvent onTriggerEnter;
  engine::PersistentEvent onTriggerExit;

  static void Reflect(engine::TypeBuilder<TriggerEventer>& t);

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
};

// Raises `onTriggerEnter` when a collider of an enemy's body starts to overlap its trigger.
class EnemyTrigger : public engine::Component, public engine::TriggerListener {
 public:
  engine::PersistentEvent onTriggerEnter;

  static void Reflect(engine::TypeBuilder<EnemyTrigger>& t);

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
};

// Raises `onDeath` once, the frame it sees `enemy` killed, and then disables itself.
class Death : public engine::Component {
 public:
  engine::Ref<engine::Object> enemy;  // an Enemy
  engine::PersistentEvent onDeath;

  static void Reflect(engine::TypeBuilder<Death>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

// Play raises `onSquish`.
class Squish : public engine::Component {
 public:
  engine::PersistentEvent onSquish;

  void Play() { onSquish.Invoke(); }
  static void Reflect(engine::TypeBuilder<Squish>& t);
};

// AddBlend swells blend shape 0 of its skinned mesh by `blendSpeed`; at weight 100 it is complete
// and raises `onCompleteFat` (once). ResetBlend puts the weight back to 0.
class Fat : public engine::Component {
 public:
  float blendSpeed = 0.1f;
  engine::Ref<engine::Object> skinnedMesh;  // a SkinnedMeshRenderer; empty: the first on this object or below
  engine::PersistentEvent onCompleteFat;
  bool isComplete = false;

  void AddBlend();
  void ResetBlend();
  double weight() const { return weight_; }
  static void Reflect(engine::TypeBuilder<Fat>& t);

 private:
  void Apply();
  double weight_ = 0;  // summed in double so a thousand steps of 0.1 reach 100
};

// At start waits until its own enemy is killed, then knocks down every standing enemy of
// `enemyParent` (a Punch along the charger's back). OnEndCharge stops the wait and raises
// `onEndCharge`.
class Charge : public engine::Component {
 public:
  engine::Ref<engine::Object> enemyParent;  // an EnemyParent
  engine::PersistentEvent onEndCharge;

  void OnEndCharge();
  static void Reflect(engine::TypeBuilder<Charge>& t);

 protected:
  void Start() override;

 private:
  engine::Routine CoCharge();
  engine::Coroutine routine_;
};

// StartTimer: after `period` seconds, an enemy not yet killed falls to a Punch where it stands.
class DeathTimer : public engine::Component {
 public:
  float period = 5;
  engine::Ref<engine::Object> enemy;  // an Enemy; empty: the one on this object

  void StartTimer();
  static void Reflect(engine::TypeBuilder<DeathTimer>& t);

 private:
  engine::Routine CoTimer();
};

// At creation the camera blends take 2 s; at start the player is held while `lastPiece` slides
// into `lastPieceTarget` over 3 s, then `onPuzzleComplete` is raised and the player is let go.
// The earlier blend time comes back when it is destroyed.
class Puzzle : public engine::Component {
 public:
  engine::Ref<engine::GameObject> lastPiece;
  engine::Ref<engine::GameObject> lastPieceTarget;
  engine::PersistentEvent onPuzzleComplete;

  static void Reflect(engine::TypeBuilder<Puzzle>& t);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ReleasePlayer();
  engine::Ref<engine::Object> brain_;
  engine::Ref<engine::Object> player_;
  float blendBefore_ = 0;
};

// An enemy that dodges the aim: a release with the aim marker within `teleportDist` of it hops it
// to its next point (parked at `teleportTmp` for `teleportDelay` seconds on the way). After the
// last point it raises `onFinalTeleport` and stays.
class Teleport : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> teleportPoints;
  engine::Ref<engine::GameObject> teleportTmp;
  engine::Ref<engine::Object> blocker;  // a collider kept 2 units behind it along world z
  engine::Ref<engine::GameObject> aim;  // the aim marker; empty: the level player's
  float teleportDelay = 0.2f;
  float teleportDist = 1;
  bool isAimTrigger = true;
  int current = 0;
  bool isFinal = false;
  engine::PersistentEvent onBeginTeleport, onEndTeleport, onFinalTeleport;

  void Move();
  void MoveInstant(engine::GameObject* point);
  bool hopping() const { return hopping_; }
  static void Reflect(engine::TypeBuilder<Teleport>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine CoHop();
  void Place(const engine::Vector3& at);
  engine::Transform* Aim() const;
  bool ready_ = false;
  bool pressed_ = false;
  bool hopping_ = false;
};

}  // namespace vesolo_mi
