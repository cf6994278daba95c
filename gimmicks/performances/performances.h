// Enemy performance scripts: what enemies do before the punch lands. A walker with a hopping
// traffic cone, a crane that lifts an enemy, a closing and opening ring of enemies, shadow clones
// in a spiral, a brawl that resolves into two fighters, partners, an exploding set piece, a
// jumping frog, a folding curtain, balloons that release enemies, and animation switches.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/fwd.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"

// ---- the cone walker ----

// Walks its enemy from point to point (at random, never the same twice running, or in order) with
// a traffic cone that hops along on its head. Once the enemy is killed it stops for good.
class ConeWalkTween : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ConeTransform;
  std::vector<engine::Ref<engine::GameObject>> movePositionList;
  float moveDuration = 1;
  bool isSetRandom = true;
  float delayDuration = 0;
  engine::Ref<engine::Object> _enemy;          // an Enemy; empty: its own
  engine::Ref<engine::Object> _animator;       // empty: the enemy's
  engine::Ref<engine::Object> _rigidbody;      // empty: its own
  engine::Ref<engine::Object> _coneRigidbody;  // empty: the cone's
  int nowIndex = -1;
  int beforeIndex = -1;
  bool isKilledTween = false;
  bool isConeKilled = false;

  // The cone was struck: it flies off and the walker goes on without it.
  void KnockCone();
  int steps() const { return steps_; }
  static void Reflect(engine::TypeBuilder<ConeWalkTween>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  engine::Routine CoWalk();
  int NextIndex();
  void SetWalk(bool walking);
  bool ready_ = false;
  float coneHeight_ = 0;
  int steps_ = 0;
};

// On the cone: a solid contact with the hand (an object whose parent carries Hand) or another cone
// knocks it off its walker.
class ConeBehavior : public engine::Component, public engine::CollisionListener {
 public:
  engine::Ref<engine::Object> _coneWalkTween;  // a ConeWalkTween
  engine::Ref<engine::Object> _rigidbody;

  static void Reflect(engine::TypeBuilder<ConeBehavior>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// ---- the crane ----

// A claw machine: the arm goes down, the pinches close on whatever enemy entered its trigger, the
// arm rises, moves sideways and lets go; with `isLoop` for ever, turning back each time.
class CraneBehavior : public engine::Component, public engine::TriggerListener {
 public:
  bool isLoop = false;
  engine::Ref<engine::GameObject> armTransform;
  engine::Ref<engine::GameObject> setTargetTransform;  // where the caught enemy hangs
  std::vector<engine::Ref<engine::GameObject>> pinches;  // two
  float armDownAmount = 1, armDownDuration = 1, armUpDuration = 1;
  float armHorizontalMoveAmount = 1, armHorizontalMoveDuration = 1;
  float pinchDuration = 0.3f;
  engine::Ref<engine::GameObject> moveTarget;  // the caught enemy
  engine::Vector3 defaultTargetPosition{0, 0, 0};
  engine::Ref<engine::Object> targetRigidbody;
  engine::Ref<engine::Object> _animator;
  bool canMove = false;
  bool isMoveRight = true;

  bool holding() const { return holding_; }
  static void Reflect(engine::TypeBuilder<CraneBehavior>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  void Cycle();
  void Grab();
  void Release();
  bool ready_ = false;
  bool holding_ = false;
};

// ---- rings, clones and brawls ----

// Enemies in a mandala ring round `centerTransform`: they step out to `radius` at start, the ring
// turns at `rotationSpeed` degrees a second in the x-y plane, and every `moveCenterInterval`
// seconds they all fly in to the centre and back out.
class MandaraMover : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> _targetRigidbodies;
  engine::Ref<engine::GameObject> centerTransform;
  float rotationSpeed = 30;
  float radius = 2;
  float moveCenterInterval = 3;
  float addAngleAmount = 45;
  float moveToCenterDuration = 0.5f;
  float delayDuration = 0.5f;
  bool isFirstMoving = true;
  bool isMoving = false;
  float judgeMoveCounter = 0;
  float angleZ = 0;
  std::vector<bool> isMoveToCenterFinishedbools;
  engine::Vector3 defaultCenterPosition{0, 0, 0};

  // How far body i stands from the centre now.
  float RadiusOf(std::size_t i) const { return i < radii_.size() ? radii_[i] : 0; }
  static void Reflect(engine::TypeBuilder<MandaraMover>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  engine::Routine CoFlyIn();
  void Place(std::size_t i);
  bool ready_ = false;
  std::vector<float> angles_;  // degrees about the centre, in the x-y plane
  std::vector<float> radii_;
  float ringTurn_ = 0;
};

// Shadow clones: hidden at creation, clone i shows (i + 1) × `cloneIntervalTime` after start on a
// widening spiral about `cloneOrigin`.
class ShadowCloneJutsu : public engine::Component {
 public:
  engine::Ref<engine::GameObject> cloneOrigin;
  std::vector<engine::Ref<engine::GameObject>> clones;
  engine::Vector3 fixAmount{0, 0, 0};
  float radius = 1;
  float cloneIntervalTime = 0.2f;
  int repeat = 2;
  float tornadoAmount = 0.1f;
  float delayTime = 0;
  float fixedRadius = 0;
  engine::Vector3 originPosition{0, 0, 0};

  // Where clone i of n goes when the running radius is r.
  static engine::Vector3 SpiralPoint(const engine::Vector3& origin, const engine::Vector3& fix, float r, int repeat, int i, int n);
  static void Reflect(engine::TypeBuilder<ShadowCloneJutsu>& t);

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine CoClones();
};

// A brawl cloud: its particles burst one after another with a screen shake; then the two fighters
// come out to their places and start their own SimpleRotate and SimpleMove. When one is killed the
// other turns its head to the camera.
class Fight : public engine::Component {
 public:
  engine::Ref<engine::Object> _simpleShake;  // a SimpleShake
  std::vector<engine::Ref<engine::GameObject>> _particles;
  float particleSetInterval = 0.3f;
  float particleUnsetDuration = 0.2f;
  engine::Ref<engine::Object> leftEnemy, rightEnemy;  // Enemies
  engine::Ref<engine::GameObject> leftEnemyPos, rightEnemyPos;
  float delayEnemiesIntoCameraDuration = 0.3f;
  float moveEnemiesIntoCameraDuration = 0.5f;
  int index = 0;

  static void Reflect(engine::TypeBuilder<Fight>& t);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Routine CoBrawl();
  bool ready_ = false;
};

// When `partner` is killed while `loveParticle` still shows: the particle goes, the animator's
// "Fight" turns on, the enemy looks at the camera and turns round to (0, 180, 0) over 1 s.
class PartnerDieFight : public engine::Component {
 public:
  engine::Ref<engine::Object> partner;  // an Enemy
  engine::Ref<engine::GameObject> loveParticle;
  engine::Ref<engine::Object> _animator;  // empty: the enemy's
  engine::Ref<engine::Object> _enemy;     // empty: its own

  static void Reflect(engine::TypeBuilder<PartnerDieFight>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

// After `explotionDelayDuration` every breakable shatters, the player's shake starts and the
// explosion plays; `setLookDelayDuration` later the enemy looks up.
class ExprodeBreakable : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> breakables;
  float explotionDelayDuration = 1;
  float setLookDelayDuration = 0.5f;
  engine::Ref<engine::Object> playerShake;        // a SimpleShake (optional)
  engine::Ref<engine::Object> explosionParticle;  // a ParticleSystem (optional)
  engine::Ref<engine::Object> _enemy;             // an Enemy (optional)

  static void Reflect(engine::TypeBuilder<ExprodeBreakable>& t);

 protected:
  void Start() override;

 private:
  engine::Routine CoExplode();
};

// ---- small performers ----

// Jumps every `jumpInterval` seconds: an impulse `jumpPower` and an angular impulse `rotatePower`.
// `reverseCounter` counts the jumps and starts again from 0 every `reverseJudgeTime` seconds.
class DogezaFrog : public engine::Component {
 public:
  engine::Vector3 jumpPower{0, 5, 0};
  engine::Vector3 rotatePower{0, 0, 0};
  float jumpInterval = 1;
  float reverseJudgeTime = 3;
  int reverseCounter = 0;
  engine::Ref<engine::Object> _rigidbody;  // empty: its own

  int jumps() const { return jumps_; }
  static void Reflect(engine::TypeBuilder<DogezaFrog>& t);

 protected:
  void Start() override;

 private:
  engine::Routine CoJump();
  int jumps_ = 0;
};

// A folding curtain: SetCurtain folds the panels first to last (each to (0, ±180, 0), the last to
// (0, ±90, 0), signs alternating from −) or unfolds them last to first, each turn `rotateDuration`
// long after a delay growing by `delayAddAmount` a panel; the next call goes the other way.
class CartainBehavior : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> parts;
  float rotateDuration = 0.5f;
  float delayAddAmount = 0.1f;
  bool isSetOnStart = false;
  bool set = false;  // raised by the level: fold or unfold when not moving
  float delayDuration = 0;
  bool isMinus = true;
  bool isReverse = false;
  bool isMoving = false;

  void SetCurtain();
  static void Reflect(engine::TypeBuilder<CartainBehavior>& t);

 protected:
  void Start() override;
  void Update() override;
};

// A balloon hiding enemies: they are hidden at start and burst out with an impulse `power` at any
// solid contact.
class BalloonBehavior : public engine::Component, public engine::CollisionListener {
 public:
  std::vector<engine::Ref<engine::Object>> _enemies;  // their rigid bodies
  engine::Vector3 power{0, 3, 0};

  static void Reflect(engine::TypeBuilder<BalloonBehavior>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool burst_ = false;
};

// On every primary-pointer press: `delayDuration` seconds later the animator's "Idle" turns on.
class GiveUpAnimation : public engine::Component {
 public:
  float delayDuration = 0;
  engine::Ref<engine::Object> _animator;  // empty: the first on its object or below

  static void Reflect(engine::TypeBuilder<GiveUpAnimation>& t);

 protected:
  void Update() override;

 private:
  engine::Routine CoGiveUp();
};

// DelayAndPlay opens and closes in turn: opening plays "Default" from its start and, after
// `delayDuration`, starts the shake if still open; closing stops its object's tweens.
class PlayAnimation : public engine::Component {
 public:
  engine::Ref<engine::Object> _animator;     // empty: the first on its object or below
  float delayDuration = 0;
  engine::Ref<engine::Object> _simpleShake;  // a SimpleShake (optional)
  bool isOpen = false;

  void DelayAndPlay();
  static void Reflect(engine::TypeBuilder<PlayAnimation>& t);

 private:
  engine::Routine CoShake();
};

// Plays every clip of "Animations/" once in a random order (never one named "Nakayubi") before
// repeating; SetNextAnimation opens and closes in turn, and closing plays the next clip.
class SetRandomEnemyAnimation : public engine::Component {
 public:
  engine::Ref<engine::Object> animator;  // empty: the first on its object or below
  std::vector<std::shared_ptr<engine::AnimationClip>> _animationClips;
  std::shared_ptr<engine::AnimatorOverrideController> _animatorOverrideController;
  std::vector<int> selectedIndex;
  bool isOpen = false;

  void SetNextAnimation();
  // The next clip index by the rule above, marked used; -1 when no clip may play.
  int PickIndex();
  static void Reflect(engine::TypeBuilder<SetRandomEnemyAnimation>& t);

 protected:
  void Awake() override;
  void Start() override;
};
