/*
 * Drives set pieces of enemies and props with coroutines, tween sequences, physics steps and
 * contact events. The components here work apart from one another, except that a hit on a cone
 * calls back into its walker. Reflect names the fields and, for many types, a check; a Start that
 * runs the check begins nothing when a problem is reported. Performances last for seconds, during
 * which an enemy may be killed or an object destroyed, so the cone walker, crane, ring and frog
 * test the killed flag again as they go.
 */
#include "gimmicks/performances/performances.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/fracture/fracture.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "gimmicks/counts/animation_override.h"
#include "gimmicks/tweens/tween_base.h"

namespace {

using Problems = std::vector<engine::FieldProblem>;
constexpr float kPi = 3.14159265358979f;

// Searches in a fixed order: the assigned reference, this object, then its descendants with
// inactive ones included. An assigned reference ends the search, whatever the cast makes of it.
// The result can be null.
engine::Animator* AnimatorOf(const engine::Component& c, const engine::Ref<engine::Object>& ref) {
  if (ref) return engine::As<engine::Animator>(ref);
  if (auto* a = c.GetComponent<engine::Animator>()) return a;
  return c.GetComponentInChildren<engine::Animator>(true);
}

// Accepts null and an animator without a controller, and does nothing for either, so callers can
// pass on the result of a lookup untested.
void SetBool(engine::Animator* a, const char* name, bool value) {
  if (a && a->runtimeAnimatorController()) a->SetBool(name, value);
}

void Shake(const engine::Ref<engine::Object>& ref) {
  if (SimpleShake* s = engine::As<SimpleShake>(ref)) s->StartTween();
}

// Puts a body and its object at a point at once.
void Put(engine::Rigidbody& body, const engine::Vector3& at) {
  // Both are written so that code reading the transform later in the same frame sees the body's
  // new place.
  body.setPosition(at);
  body.transform().setPosition(at);
}

}  // namespace

// ---- cone walker ----

void ConeWalkTween::Reflect(engine::TypeBuilder<ConeWalkTween>& t) {
  t.Field("ConeTransform", &ConeWalkTween::ConeTransform)
      .Field("movePositionList", &ConeWalkTween::movePositionList)
      .Field("moveDuration", &ConeWalkTween::moveDuration)
      .Field("isSetRandom", &ConeWalkTween::isSetRandom)
      .Field("delayDuration", &ConeWalkTween::delayDuration)
      .Field("_enemy", &ConeWalkTween::_enemy)
      .Field("_animator", &ConeWalkTween::_animator)
      .Field("_rigidbody", &ConeWalkTween::_rigidbody)
      .Field("_coneRigidbody", &ConeWalkTween::_coneRigidbody)
      .Field("nowIndex", &ConeWalkTween::nowIndex)
      .Field("beforeIndex", &ConeWalkTween::beforeIndex)
      .Field("isKilledTween", &ConeWalkTween::isKilledTween)
      .Field("isConeKilled", &ConeWalkTween::isConeKilled)
      .Check([](const ConeWalkTween& w, Problems& out) {
        RequireObject(w.ConeTransform, "ConeTransform", out);
        RequireEntries(w.movePositionList, "movePositionList", out);
        // NextIndex takes a remainder by the list's size, which an empty list would turn into a
        // division by zero.
        if (w.movePositionList.empty()) out.push_back({"movePositionList", "is empty"});
        if (w._enemy) engine::RequireRef<Enemy>(w._enemy, "_enemy", out);
        else if (!w.GetComponent<Enemy>()) out.push_back({"_enemy", "is not set and the object has no Enemy"});
        if (w._rigidbody) engine::RequireRef<engine::Rigidbody>(w._rigidbody, "_rigidbody", out);
        else if (!w.GetComponent<engine::Rigidbody>()) out.push_back({"_rigidbody", "is not set and the object has no Rigidbody"});
      });
}

void ConeWalkTween::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  ready_ = true;
  // Remembers how high the cone sits above the walker, so that CoWalk can set it down at the same
  // height over any point. A cone 1.5 above the walker comes to rest at y 3.5 over a point at y 2.
  coneHeight_ = ConeTransform->transform().position().y - transform().position().y;
  StartCoroutine(CoWalk());
}

int ConeWalkTween::NextIndex() {
  const int n = static_cast<int>(movePositionList.size());
  // In order, the index wraps round: with three points, 2 is followed by 0. A random walk over
  // fewer than two points also takes this way, since the redraw below could never find a different
  // index.
  if (!isSetRandom || n < 2) return (nowIndex + 1) % n;
  // Draws again until the index differs from the current one, so a random walk does not pick the
  // point it is standing at.
  int next = nowIndex;
  while (next == nowIndex) next = scene().random().Range(0, n);
  return next;
}

// Prefers the animator assigned here and otherwise asks the enemy for its own. With neither there
// it passes null, which SetBool ignores.
void ConeWalkTween::SetWalk(bool walking) {
  const Enemy* e = _enemy ? engine::As<Enemy>(_enemy) : GetComponent<Enemy>();
  SetBool(_animator ? engine::As<engine::Animator>(_animator) : (e ? e->Animator() : nullptr), "Walk", walking);
}

// One round lasts moveDuration + 2 seconds: 0.5 s to lift the cone by 1, the walk itself, then a
// 1.5 s rest in whose first 0.5 s the cone comes down. With moveDuration 3 a round takes 5 s. The
// routine ends for good once the enemy is killed or the enemy, body or next point is found
// missing.
engine::Routine ConeWalkTween::CoWalk() {
  co_yield engine::WaitForSeconds{delayDuration};
  for (;;) {
    const Enemy* e = _enemy ? engine::As<Enemy>(_enemy) : GetComponent<Enemy>();
    engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(_rigidbody, gameObject());
    if (!e || e->killed || !body) co_return;
    beforeIndex = nowIndex;
    // The index moves on before it is used, so walking three points in order from nowIndex 0
    // visits 1, 2 and then 0. FixedUpdate reads the same index and turns the walker to the new
    // point while the cone is still rising.
    nowIndex = NextIndex();
    ++steps_;
    engine::GameObject* point = movePositionList[static_cast<std::size_t>(nowIndex)].get();
    if (!point) co_return;
    const engine::Vector3 to = point->transform().position();
    engine::GameObject* cone = isConeKilled ? nullptr : ConeTransform.get();
    if (cone) {
      cone->transform().setLocalRotation(engine::kQuaternionIdentity);
      engine::Tween::MoveY(cone->transform(), cone->transform().position().y + 1, 0.5f);
    }
    co_yield engine::WaitForSeconds{0.5f};
    SetWalk(true);
    engine::Tween::Move(*body, to, moveDuration).SetUpdate(engine::UpdateType::Fixed);
    // The cone is looked up again after each wait, because KnockCone may have run or the object
    // may have gone in the meantime. The extra 1 keeps it at its lifted height on the way.
    if ((cone = isConeKilled ? nullptr : ConeTransform.get()))
      engine::Tween::Move(cone->transform(), to + engine::Vector3{0, coneHeight_ + 1, 0}, moveDuration).SetUpdate(engine::UpdateType::Fixed);
    co_yield engine::WaitForSeconds{moveDuration};
    // Stands before Put, so that a walker killed on the way is not snapped to the point.
    if (e->killed) co_return;
    SetWalk(false);
    // Sets the exact goal even where the tween stopped short of it, as it can when KnockCone
    // cancels the move.
    Put(*body, to);
    if ((cone = isConeKilled ? nullptr : ConeTransform.get()))
      engine::Tween::MoveY(cone->transform(), to.y + coneHeight_, 0.5f);
    co_yield engine::WaitForSeconds{1.5f};
  }
}

void ConeWalkTween::FixedUpdate() {
  if (!ready_) return;
  Enemy* e = _enemy ? engine::As<Enemy>(_enemy) : GetComponent<Enemy>();
  if (!e) return;
  engine::GameObject* cone = ConeTransform.get();
  if (e->killed) {
    // Runs once for a death. Without the flag, every later physics step would also cancel tweens
    // that other code starts on the dead enemy.
    if (!isKilledTween) {
      isKilledTween = true;
      engine::Tween::KillTweensOf(e->gameObject());
      if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) engine::Tween::KillTweensOf(*body);
      if (cone && !isConeKilled) engine::Tween::KillTweensOf(cone->transform());
    }
    return;
  }
  if (nowIndex >= 0 && static_cast<std::size_t>(nowIndex) < movePositionList.size())
    if (engine::GameObject* point = movePositionList[static_cast<std::size_t>(nowIndex)].get()) {
      engine::Vector3 to = point->transform().position() - transform().position();
      to.y = 0;
      // The height difference is dropped above so that the walker does not tilt. Within 3 units it
      // keeps its heading, since the direction to a near point swings quickly and at the point
      // itself there is none: 5 away it turns, 2 away it does not.
      if (engine::Vec3::Magnitude(to) > 3) {
        const engine::Quaternion face = engine::Quat::LookRotation(to);
        transform().setRotation(face);
        if (auto* body = GetComponent<engine::Rigidbody>()) body->setRotation(face);
      }
    }
  // Keeps a carried cone level with its parent on every physics step, until a knock hands it over
  // to physics.
  if (cone && !isConeKilled) cone->transform().setLocalEulerAngles({0, 0, 0});
}

void ConeWalkTween::KnockCone() {
  if (isConeKilled) return;
  // Set before anything else is done: it makes further hits return early, and it tells CoWalk and
  // FixedUpdate to leave the cone alone from now on.
  isConeKilled = true;
  engine::Debug::Log("hit");
  if (engine::GameObject* cone = ConeTransform.get()) {
    // The cone's tweens have to end before physics takes over, or they would go on writing
    // positions against the impulse.
    engine::Tween::KillTweensOf(cone->transform());
    engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(_coneRigidbody, *cone);
    if (body) {
      engine::Tween::KillTweensOf(*body);
      // A kinematic body does not respond to forces, and frozen axes would hold back the flight,
      // so both are released before the impulse is added.
      body->setIsKinematic(false);
      body->setConstraints(engine::RigidbodyConstraints::None);
      body->setUseGravity(true);
      body->AddForce({0, 100, 100}, engine::ForceMode::Impulse);
    }
  }
  // The walk under way is cut short, but CoWalk itself is not stopped: its waits run out and the
  // next round goes on without a cone.
  if (engine::Rigidbody* own = GetComponent<engine::Rigidbody>()) engine::Tween::KillTweensOf(*own);
  SetWalk(false);
}

void ConeBehavior::Reflect(engine::TypeBuilder<ConeBehavior>& t) {
  t.Field("_coneWalkTween", &ConeBehavior::_coneWalkTween).Field("_rigidbody", &ConeBehavior::_rigidbody).Check([](const ConeBehavior& c, Problems& out) {
    engine::RequireRef<ConeWalkTween>(c._coneWalkTween, "_coneWalkTween", out);
  });
}

void ConeBehavior::OnCollisionEnter(const engine::Collision& collision) {
  const engine::GameObject* other = collision.gameObject;
  if (!other) return;
  const engine::Transform* parent = other->transform().parent();
  // A hand is recognised by a Hand on the other object's direct parent or by an upward search that
  // includes inactive objects. Failing that, the other object must carry a ConeBehavior, so one
  // flying cone can knock off another while contact with the floor does nothing.
  const bool byHand = (parent && parent->gameObject().GetComponent<Hand>()) || other->GetComponentInParent<Hand>(true);
  if (!byHand && !other->GetComponent<ConeBehavior>()) return;
  if (ConeWalkTween* walker = engine::As<ConeWalkTween>(_coneWalkTween)) walker->KnockCone();
}

// ---- crane ----

void CraneBehavior::Reflect(engine::TypeBuilder<CraneBehavior>& t) {
  t.Field("isLoop", &CraneBehavior::isLoop)
      .Field("armTransform", &CraneBehavior::armTransform)
      .Field("setTargetTransform", &CraneBehavior::setTargetTransform)
      .Field("pinches", &CraneBehavior::pinches)
      .Field("armDownAmount", &CraneBehavior::armDownAmount)
      .Field("armDownDuration", &CraneBehavior::armDownDuration)
      .Field("armUpDuration", &CraneBehavior::armUpDuration)
      .Field("armHorizontalMoveAmount", &CraneBehavior::armHorizontalMoveAmount)
      .Field("armHorizontalMoveDuration", &CraneBehavior::armHorizontalMoveDuration)
      .Field("pinchDuration", &CraneBehavior::pinchDuration)
      .Field("isMoveRight", &CraneBehavior::isMoveRight)
      .Check([](const CraneBehavior& c, Problems& out) {
        RequireObject(c.armTransform, "armTransform", out);
        RequireObject(c.setTargetTransform, "setTargetTransform", out);
        RequireEntries(c.pinches, "pinches", out);
        if (c.pinches.size() != 2) out.push_back({"pinches", "needs two, has " + std::to_string(c.pinches.size())});
      });
}

void CraneBehavior::Start() {
  ready_ = !engine::ReportFieldProblems(*this);
  if (ready_) Cycle();
}

// Builds one whole pass as a sequence: arm down, claws closed, grab, arm up, sideways, release,
// claws open. The goals are worked out now from the arm's present position, so with y at 5 and
// armDownAmount 2 the arm goes down to 3 and back to 5.
void CraneBehavior::Cycle() {
  engine::Transform& arm = armTransform->transform();
  // The callbacks fire seconds after this method has returned, so they reach the crane through a
  // Ref and test it first.
  const engine::Ref<CraneBehavior> self(*this);
  // Joined tweens start together, so both claws move at once. Their x and y angles are read while
  // the sequence is being built, and z is the angle that is given.
  auto pinch = [&](float z, float duration) {
    engine::Sequence both = engine::Sequence::Create(scene());
    for (const auto& p : pinches)
      if (engine::GameObject* o = p.get()) {
        const engine::Vector3 e = o->transform().localEulerAngles();
        both.Join(engine::Tween::LocalRotate(o->transform(), {e.x, e.y, z}, duration));
      }
    return both;
  };
  engine::Sequence::Create(scene())
      .SetTarget(arm)
      .Append(engine::Tween::LocalMoveY(arm, arm.localPosition().y - armDownAmount, armDownDuration))
      .Append(pinch(10, pinchDuration))
      .AppendCallback([self] {
        if (CraneBehavior* c = self.get()) c->Grab();
      })
      .Append(engine::Tween::LocalMoveY(arm, arm.localPosition().y, armUpDuration))
      .Append(engine::Tween::LocalMoveX(arm, arm.localPosition().x + (isMoveRight ? armHorizontalMoveAmount : -armHorizontalMoveAmount),
                                        armHorizontalMoveDuration))
      .AppendCallback([self] {
        if (CraneBehavior* c = self.get()) c->Release();
      })
      .Append(pinch(45, 0.1f))
      .AppendCallback([self] {
        // Release has already flipped isMoveRight by this point, so the new pass travels back the
        // other way, starting from where the arm now stands.
        if (CraneBehavior* c = self.get(); c && c->isLoop) c->Cycle();
      });
}

void CraneBehavior::OnTriggerEnter(engine::Collider* other) {
  // Entering the trigger only notes a candidate; the sequence decides when Grab acts on it. Until
  // a catch is held, a later enemy replaces an earlier one, and during the hold newcomers are
  // ignored.
  if (!other || holding_) return;
  engine::Rigidbody* body = other->attachedRigidbody();
  Enemy* e = body ? body->GetComponent<Enemy>() : other->GetComponent<Enemy>();
  if (!e || e->killed || !body) return;
  moveTarget = engine::Ref<engine::GameObject>(e->gameObject());
  defaultTargetPosition = e->transform().position();
  targetRigidbody = engine::Ref<engine::Object>(*body);
  if (engine::Animator* a = e->Animator()) _animator = engine::Ref<engine::Object>(*a);
  canMove = true;
}

void CraneBehavior::Grab() {
  engine::Rigidbody* body = canMove ? engine::As<engine::Rigidbody>(targetRigidbody) : nullptr;
  if (!body) return;
  if (const Enemy* e = body->GetComponent<Enemy>(); e && e->killed) return;
  // Made kinematic so that gravity and contacts do not pull against the positions Update writes
  // while the enemy hangs.
  body->setIsKinematic(true);
  SetBool(engine::As<engine::Animator>(_animator), "Idle", true);
  holding_ = true;
}

void CraneBehavior::Release() {
  // Gives physics back to a body that is still held. After an empty pass, or once the enemy has
  // been killed in the claw, holding_ is false and the body is left as it is.
  if (engine::Rigidbody* body = engine::As<engine::Rigidbody>(targetRigidbody); body && holding_) body->setIsKinematic(false);
  holding_ = false;
  // Forgetting the candidate means that a fresh trigger entry is needed before the next grab. The
  // direction below flips after an empty pass too.
  canMove = false;
  moveTarget = {};
  targetRigidbody = {};
  isMoveRight = !isMoveRight;
}

void CraneBehavior::Update() {
  if (!holding_) return;
  engine::Rigidbody* body = engine::As<engine::Rigidbody>(targetRigidbody);
  engine::GameObject* hang = setTargetTransform.get();
  if (!body || !hang) return;
  if (const Enemy* e = body->GetComponent<Enemy>(); e && e->killed) {
    holding_ = false;  // a punched enemy falls out of the claw
    return;
  }
  const engine::Vector3 at = hang->transform().position();
  // Until the hang point is at least as high as the enemy was when it was noticed, the enemy stays
  // where it is, so the lowered claw does not press it down. Noticed at y 1, it waits while the
  // hang point is at 0.8 and follows from 1 upwards.
  if (at.y >= defaultTargetPosition.y) Put(*body, at);
}

// ---- mandala ring ----

void MandaraMover::Reflect(engine::TypeBuilder<MandaraMover>& t) {
  t.Field("_targetRigidbodies", &MandaraMover::_targetRigidbodies)
      .Field("centerTransform", &MandaraMover::centerTransform)
      .Field("rotationSpeed", &MandaraMover::rotationSpeed)
      .Field("radius", &MandaraMover::radius)
      .Field("moveCenterInterval", &MandaraMover::moveCenterInterval)
      .Field("addAngleAmount", &MandaraMover::addAngleAmount)
      .Field("moveToCenterDuration", &MandaraMover::moveToCenterDuration)
      .Field("delayDuration", &MandaraMover::delayDuration)
      .Field("angleZ", &MandaraMover::angleZ)
      .Check([](const MandaraMover& m, Problems& out) {
        RequireObject(m.centerTransform, "centerTransform", out);
        for (std::size_t i = 0; i < m._targetRigidbodies.size(); ++i)
          engine::RequireRef<engine::Rigidbody>(m._targetRigidbodies[i], "_targetRigidbodies entry " + std::to_string(i), out);
        // Written as a negated comparison so that NaN is refused as well, which a test for <= 0
        // would let through.
        if (!(m.moveCenterInterval > 0)) out.push_back({"moveCenterInterval", "must be above 0"});
      });
}

void MandaraMover::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  defaultCenterPosition = centerTransform->transform().position();
  const std::size_t n = _targetRigidbodies.size();
  angles_.assign(n, 0);
  radii_.assign(n, 0);
  isMoveToCenterFinishedbools.assign(n, false);
  // Deals out angles from angleZ in steps of addAngleAmount: from 0 in steps of 45, four bodies
  // get 0, 45, 90 and 135. The field itself is advanced and ends at 180.
  for (std::size_t i = 0; i < n; ++i) {
    angles_[i] = angleZ;
    angleZ += addAngleAmount;
  }
  ready_ = true;
  isFirstMoving = true;
}

void MandaraMover::Place(std::size_t i) {
  engine::Rigidbody* body = engine::As<engine::Rigidbody>(_targetRigidbodies[i]);
  engine::GameObject* centre = centerTransform.get();
  if (!body || !centre) return;
  // A killed enemy is no longer placed. The others keep their own angles, so its gap in the ring
  // stays open.
  if (const Enemy* e = body->GetComponent<Enemy>(); e && e->killed) return;
  // Local angles (0, 180, a): the body's up axis points at angle a in the x-y plane, seen mirrored.
  const float a = angles_[i] + ringTurn_;
  const engine::Quaternion rotation = engine::Quat::Euler({0, 180, a});
  const engine::Vector3 up = rotation * engine::kVectorUp;
  const engine::Vector3 c = centre->transform().position();
  engine::Vector3 at = c + up * radii_[i];
  // The ring sets x and y alone; each body keeps its own depth, whatever the centre's z is.
  at.z = body->position().z;
  body->setRotation(rotation);
  body->transform().setRotation(rotation);
  Put(*body, at);
}

void MandaraMover::FixedUpdate() {
  if (!ready_) return;
  const float dt = time().deltaTime();
  if (isFirstMoving) {
    // Step out to the radius over 1 s.
    bool out = true;
    for (std::size_t i = 0; i < radii_.size(); ++i) {
      // Each step adds a share of the radius, so the way out takes 50 steps of 0.02 s for any
      // radius, and min cuts off an overshoot.
      radii_[i] = std::min(radius, radii_[i] + radius * dt);
      out = out && radii_[i] >= radius;
      Place(i);
    }
    if (out) isFirstMoving = false;
    return;
  }
  // One shared turn is added to each body's own angle in Place, so the ring rotates as a whole
  // with its spacing unchanged, also during a flight to the centre.
  ringTurn_ += rotationSpeed * dt;
  // The interval runs while the ring is out, so a slow flight never starts the next one at once.
  if (!isMoving) judgeMoveCounter += dt;
  if (!isMoving && judgeMoveCounter >= moveCenterInterval) {
    judgeMoveCounter = 0;
    StartCoroutine(CoFlyIn());
  }
  // CoFlyIn changes nothing but the radii and flags; this loop is what turns its radii into
  // positions.
  for (std::size_t i = 0; i < radii_.size(); ++i) Place(i);
}

engine::Routine MandaraMover::CoFlyIn() {
  isMoving = true;
  std::fill(isMoveToCenterFinishedbools.begin(), isMoveToCenterFinishedbools.end(), false);
  // The speed covers the full radius in moveToCenterDuration: radius 3 in 1.5 s is 2 units a
  // second, or 0.04 in a step of 0.02 s. The lower limit of 0.01 keeps a duration of zero from
  // dividing by zero.
  const float speed = radius / std::max(moveToCenterDuration, 0.01f);
  while (std::any_of(radii_.begin(), radii_.end(), [](float r) { return r > 0; })) {
    co_yield engine::WaitForFixedUpdate{};
    // Clamping to exactly 0 here, and to exactly radius on the way out, is what lets the two loops
    // meet their end conditions.
    for (float& r : radii_) r = std::max(0.0f, r - speed * time().fixedDeltaTime());
  }
  std::fill(isMoveToCenterFinishedbools.begin(), isMoveToCenterFinishedbools.end(), true);
  engine::Debug::Log("moved");
  co_yield engine::WaitForSeconds{delayDuration};
  while (std::any_of(radii_.begin(), radii_.end(), [this](float r) { return r < radius; })) {
    co_yield engine::WaitForFixedUpdate{};
    for (float& r : radii_) r = std::min(radius, r + speed * time().fixedDeltaTime());
  }
  // Lets FixedUpdate count towards the next flight again, so moveCenterInterval is measured from
  // the end of this one.
  isMoving = false;
}

// ---- shadow clones ----

void ShadowCloneJutsu::Reflect(engine::TypeBuilder<ShadowCloneJutsu>& t) {
  t.Field("cloneOrigin", &ShadowCloneJutsu::cloneOrigin)
      .Field("clones", &ShadowCloneJutsu::clones)
      .Field("fixAmount", &ShadowCloneJutsu::fixAmount)
      .Field("radius", &ShadowCloneJutsu::radius)
      .Field("cloneIntervalTime", &ShadowCloneJutsu::cloneIntervalTime)
      .Field("repeat", &ShadowCloneJutsu::repeat)
      .Field("tornadoAmount", &ShadowCloneJutsu::tornadoAmount)
      .Field("delayTime", &ShadowCloneJutsu::delayTime)
      .Field("fixedRadius", &ShadowCloneJutsu::fixedRadius)
      .Field("originPosition", &ShadowCloneJutsu::originPosition)
      .Check([](const ShadowCloneJutsu& s, Problems& out) {
        RequireObject(s.cloneOrigin, "cloneOrigin", out);
        RequireEntries(s.clones, "clones", out);
      });
}

engine::Vector3 ShadowCloneJutsu::SpiralPoint(const engine::Vector3& origin, const engine::Vector3& fix, float r, int repeat, int i,
                                              int n) {
  // The whole list spans repeat * repeat half turns: one for repeat 1, four for repeat 2. With
  // repeat 2 and n 8, clone 2 has theta = pi * 4 * 2 / 8 = pi and stands r to the negative x side.
  // The max keeps n of 0 from dividing by zero.
  const float theta = kPi * static_cast<float>(repeat * repeat) * static_cast<float>(i) / static_cast<float>(std::max(n, 1));
  return origin + fix + engine::Vector3{r * std::cos(theta), 0, -r * std::sin(theta)};
}

void ShadowCloneJutsu::Awake() {
  // Done in Awake, which comes before Start, so the clones are hidden before the first delay
  // begins.
  for (const auto& c : clones)
    if (engine::GameObject* o = c.get()) o->SetActive(false);
}

void ShadowCloneJutsu::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  originPosition = cloneOrigin->transform().position();
  StartCoroutine(CoClones());
}

engine::Routine ShadowCloneJutsu::CoClones() {
  if (delayTime > 0) co_yield engine::WaitForSeconds{delayTime};
  // The working radius starts at radius and grows with each clone placed, which opens the circle
  // into a spiral: radius 1 and tornadoAmount 0.5 give 1, 1.5, 2.
  fixedRadius = radius;
  const int n = static_cast<int>(clones.size());
  for (int i = 0; i < n; ++i) {
    co_yield engine::WaitForSeconds{cloneIntervalTime};
    engine::GameObject* clone = clones[static_cast<std::size_t>(i)].get();
    // A missing clone still uses up its interval and its angle, but it does not widen the spiral.
    if (!clone) continue;
    const engine::Vector3 at = SpiralPoint(originPosition, fixAmount, fixedRadius, repeat, i, n);
    // The clone is put in place while still inactive, transform and body alike, so it first shows
    // at its spiral point.
    clone->transform().setPosition(at);
    if (auto* body = clone->GetComponent<engine::Rigidbody>()) body->setPosition(at);
    clone->SetActive(true);
    fixedRadius += tornadoAmount;
  }
}

// ---- brawl and partners ----

void Fight::Reflect(engine::TypeBuilder<Fight>& t) {
  t.Field("_simpleShake", &Fight::_simpleShake)
      .Field("_particles", &Fight::_particles)
      .Field("particleSetInterval", &Fight::particleSetInterval)
      .Field("particleUnsetDuration", &Fight::particleUnsetDuration)
      .Field("leftEnemy", &Fight::leftEnemy)
      .Field("rightEnemy", &Fight::rightEnemy)
      .Field("leftEnemyPos", &Fight::leftEnemyPos)
      .Field("rightEnemyPos", &Fight::rightEnemyPos)
      .Field("delayEnemiesIntoCameraDuration", &Fight::delayEnemiesIntoCameraDuration)
      .Field("moveEnemiesIntoCameraDuration", &Fight::moveEnemiesIntoCameraDuration)
      .Field("index", &Fight::index)
      .Check([](const Fight& f, Problems& out) {
        engine::RequireRef<Enemy>(f.leftEnemy, "leftEnemy", out);
        engine::RequireRef<Enemy>(f.rightEnemy, "rightEnemy", out);
        RequireObject(f.leftEnemyPos, "leftEnemyPos", out);
        RequireObject(f.rightEnemyPos, "rightEnemyPos", out);
        engine::RequireRef<SimpleShake>(f._simpleShake, "_simpleShake", out, true);
        RequireEntries(f._particles, "_particles", out);
      });
}

void Fight::Awake() {
  for (const auto& p : _particles)
    if (engine::GameObject* o = p.get()) o->SetActive(false);
}

void Fight::Start() {
  ready_ = !engine::ReportFieldProblems(*this);
  if (ready_) StartCoroutine(CoBrawl());
}

engine::Routine Fight::CoBrawl() {
  // Counts with the reflected member itself, so index names the current puff during the loop and
  // equals the list's size afterwards.
  for (index = 0; index < static_cast<int>(_particles.size()); ++index) {
    co_yield engine::WaitForSeconds{particleSetInterval};
    engine::GameObject* puff = _particles[static_cast<std::size_t>(index)].get();
    if (!puff) continue;
    puff->SetActive(true);
    if (auto* ps = puff->GetComponent<engine::ParticleSystem>()) ps->Play();
    Shake(_simpleShake);
    const engine::Ref<engine::GameObject> ref(*puff);
    // Each puff is hidden by a sequence of its own, so the loop does not wait for it and puffs can
    // overlap: shown every 0.5 s for 2 s each, about four are visible at a time.
    engine::Sequence::Create(scene()).AppendInterval(particleUnsetDuration).AppendCallback([ref] {
      if (engine::GameObject* o = ref.get()) o->SetActive(false);
    });
  }
  co_yield engine::WaitForSeconds{delayEnemiesIntoCameraDuration};
  const std::pair<engine::Ref<engine::Object>, engine::Ref<engine::GameObject>> fighters[] = {{leftEnemy, leftEnemyPos},
                                                                                            {rightEnemy, rightEnemyPos}};
  for (const auto& [who, where] : fighters) {
    Enemy* e = engine::As<Enemy>(who);
    engine::Rigidbody* body = e ? e->GetComponent<engine::Rigidbody>() : nullptr;
    // A fighter that is dead or has no body is passed over by itself, and the other one still
    // moves in.
    if (!body || !where || e->killed) continue;
    const engine::Ref<Enemy> ref(*e);
    engine::Tween::Move(*body, where->transform().position(), moveEnemiesIntoCameraDuration)
        .SetUpdate(engine::UpdateType::Fixed)
        .OnComplete([ref] {
          Enemy* fighter = ref.get();
          // Checked when the move ends, since the fighter may have died or gone on the way. The
          // two idle tweens that follow are optional, and each starts if its component is there.
          if (!fighter || fighter->killed) return;
          if (auto* r = fighter->GetComponent<SimpleRotate>()) r->StartTween();
          if (auto* m = fighter->GetComponent<SimpleMove>()) m->StartTween();
        });
  }
}

void Fight::Update() {
  if (!ready_) return;
  Enemy* l = engine::As<Enemy>(leftEnemy);
  Enemy* r = engine::As<Enemy>(rightEnemy);
  if (!l || !r) return;
  // While exactly one fighter is dead, the survivor's look flag is set again every frame. With
  // both dead neither condition holds.
  if (l->killed && !r->killed) r->SetLookBool(true);
  if (r->killed && !l->killed) l->SetLookBool(true);
}

void PartnerDieFight::Reflect(engine::TypeBuilder<PartnerDieFight>& t) {
  t.Field("partner", &PartnerDieFight::partner)
      .Field("loveParticle", &PartnerDieFight::loveParticle)
      .Field("_animator", &PartnerDieFight::_animator)
      .Field("_enemy", &PartnerDieFight::_enemy)
      .Check([](const PartnerDieFight& p, Problems& out) {
        engine::RequireRef<Enemy>(p.partner, "partner", out);
        RequireObject(p.loveParticle, "loveParticle", out);
        if (p._enemy) engine::RequireRef<Enemy>(p._enemy, "_enemy", out);
        else if (!p.GetComponent<Enemy>()) out.push_back({"_enemy", "is not set and the object has no Enemy"});
      });
}

void PartnerDieFight::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void PartnerDieFight::Update() {
  const Enemy* p = ready_ ? engine::As<Enemy>(partner) : nullptr;
  engine::GameObject* love = loveParticle.get();
  // The particle object doubles as the once-only switch: turning it off below makes this test fail
  // on later frames. If it is already inactive when the partner dies, the reaction does not play.
  if (!p || !p->killed || !love || !love->activeSelf()) return;
  love->SetActive(false);
  Enemy* self = _enemy ? engine::As<Enemy>(_enemy) : GetComponent<Enemy>();
  // The particle goes out even when this enemy is dead too; the change of pose and the turn need
  // it alive.
  if (!self || self->killed) return;
  SetBool(_animator ? engine::As<engine::Animator>(_animator) : self->Animator(), "Fight", true);
  self->SetLookBool(true);
  engine::Tween::LocalRotate(self->transform(), engine::Vector3{0, 180, 0}, 1);
}

// ---- exploding set piece ----

void ExprodeBreakable::Reflect(engine::TypeBuilder<ExprodeBreakable>& t) {
  t.Field("breakables", &ExprodeBreakable::breakables)
      .Field("explotionDelayDuration", &ExprodeBreakable::explotionDelayDuration)
      .Field("setLookDelayDuration", &ExprodeBreakable::setLookDelayDuration)
      .Field("playerShake", &ExprodeBreakable::playerShake)
      .Field("explosionParticle", &ExprodeBreakable::explosionParticle)
      .Field("_enemy", &ExprodeBreakable::_enemy)
      .Check([](const ExprodeBreakable& x, Problems& out) {
        RequireEntries(x.breakables, "breakables", out);
        engine::RequireRef<SimpleShake>(x.playerShake, "playerShake", out, true);
        engine::RequireRef<engine::ParticleSystem>(x.explosionParticle, "explosionParticle", out, true);
        engine::RequireRef<Enemy>(x._enemy, "_enemy", out, true);
      });
}

void ExprodeBreakable::Start() {
  if (!engine::ReportFieldProblems(*this)) StartCoroutine(CoExplode());
}

// Two waits run one after the other: with delays of 1 and 2 the shattering, shake and particles
// come together at 1 s and the enemy's look at 3 s.
engine::Routine ExprodeBreakable::CoExplode() {
  co_yield engine::WaitForSeconds{explotionDelayDuration};
  engine::FracturePool& pool = engine::FracturePool::Of(scene());
  // Pieces that are inactive in the hierarchy are skipped, so a part already switched off does not
  // burst.
  for (const auto& b : breakables)
    if (engine::GameObject* o = b.get(); o && o->activeInHierarchy()) pool.Shatter(*o);
  Shake(playerShake);
  if (auto* ps = engine::As<engine::ParticleSystem>(explosionParticle)) ps->Play();
  co_yield engine::WaitForSeconds{setLookDelayDuration};
  if (Enemy* e = engine::As<Enemy>(_enemy)) e->SetLookBool(true);
}

// ---- frog, curtain, balloon ----

void DogezaFrog::Reflect(engine::TypeBuilder<DogezaFrog>& t) {
  t.Field("jumpPower", &DogezaFrog::jumpPower)
      .Field("rotatePower", &DogezaFrog::rotatePower)
      .Field("jumpInterval", &DogezaFrog::jumpInterval)
      .Field("reverseJudgeTime", &DogezaFrog::reverseJudgeTime)
      .Field("reverseCounter", &DogezaFrog::reverseCounter)
      .Field("_rigidbody", &DogezaFrog::_rigidbody)
      .Check([](const DogezaFrog& f, Problems& out) {
        if (f._rigidbody) engine::RequireRef<engine::Rigidbody>(f._rigidbody, "_rigidbody", out);
        else if (!f.GetComponent<engine::Rigidbody>()) out.push_back({"_rigidbody", "is not set and the object has no Rigidbody"});
        // The negated form refuses NaN as well as zero and below. This interval is the sole wait
        // in CoJump's endless loop.
        if (!(f.jumpInterval > 0)) out.push_back({"jumpInterval", "must be above 0"});
      });
}

void DogezaFrog::Start() {
  if (!engine::ReportFieldProblems(*this)) StartCoroutine(CoJump());
}

engine::Routine DogezaFrog::CoJump() {
  float sinceReset = 0;
  for (;;) {
    co_yield engine::WaitForSeconds{jumpInterval};
    engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(_rigidbody, gameObject());
    if (!body) co_return;
    // The Enemy is optional: without one the frog goes on jumping for as long as its body is
    // there.
    if (const Enemy* e = GetComponent<Enemy>(); e && e->killed) co_return;
    body->AddForce(jumpPower, engine::ForceMode::Impulse);
    body->AddTorque(rotatePower, engine::ForceMode::Impulse);
    ++jumps_;
    ++reverseCounter;
    // Adds up nominal intervals, not measured time. With jumpInterval 1 and reverseJudgeTime 3,
    // reverseCounter shows 1, then 2, and on the third jump goes back to 0.
    sinceReset += jumpInterval;
    if (sinceReset >= reverseJudgeTime) {
      sinceReset = 0;
      reverseCounter = 0;
    }
  }
}

void CartainBehavior::Reflect(engine::TypeBuilder<CartainBehavior>& t) {
  t.Field("parts", &CartainBehavior::parts)
      .Field("rotateDuration", &CartainBehavior::rotateDuration)
      .Field("delayAddAmount", &CartainBehavior::delayAddAmount)
      .Field("isSetOnStart", &CartainBehavior::isSetOnStart)
      .Field("set", &CartainBehavior::set)
      .Field("delayDuration", &CartainBehavior::delayDuration)
      .Field("isMinus", &CartainBehavior::isMinus)
      .Field("isReverse", &CartainBehavior::isReverse)
      .Field("isMoving", &CartainBehavior::isMoving)
      .Method("SetCurtain", &CartainBehavior::SetCurtain)
      .Check([](const CartainBehavior& c, Problems& out) { RequireEntries(c.parts, "parts", out); });
}

void CartainBehavior::Start() {
  if (isSetOnStart) SetCurtain();
}

void CartainBehavior::Update() {
  // A request raised through set during a move is not lost: the flag stays up until isMoving
  // clears and is served then.
  if (!set || isMoving) return;
  set = false;
  SetCurtain();
}

void CartainBehavior::SetCurtain() {
  // A direct call during a move is dropped, unlike a request made through set.
  if (isMoving || parts.empty()) return;
  isMoving = true;
  const engine::Ref<CartainBehavior> self(*this);
  const std::size_t n = parts.size();
  float delay = 0;
  bool minus = true;
  for (std::size_t k = 0; k < n; ++k) {
    // The folding run goes through the list forwards and the returning run backwards, so the panel
    // that turned last comes back first.
    const std::size_t i = isReverse ? n - 1 - k : k;
    engine::GameObject* panel = parts[i].get();
    const bool last = k + 1 == n;
    if (panel) {
      const float sign = minus ? -1.0f : 1.0f;
      // Folding turns panels by 180° to alternating sides and the list's last one by 90°: four
      // panels get -180, 180, -180 and 90. The returning run sends them all to 0.
      const engine::Vector3 to = isReverse ? engine::Vector3{0, 0, 0} : engine::Vector3{0, sign * (i + 1 == n ? 90.0f : 180.0f), 0};
      engine::Tween turn = engine::Tween::Rotate(panel->transform(), to, rotateDuration).SetDelay(delay).SetEase(engine::Ease::Linear);
      // The panels share one duration and the delays add up along the run, so the last tween's end
      // is taken as the end of the whole move.
      if (last)
        turn.OnComplete([self] {
          if (CartainBehavior* c = self.get()) c->isMoving = false;
        });
    } else if (last) {
      // With the last panel missing there is no tween to report the end, and isMoving would
      // otherwise stay set and block later calls.
      isMoving = false;
    }
    // Delay and side advance for a missing panel as well, so the remaining ones keep the timing
    // and direction of their places.
    delay += delayAddAmount;
    minus = !minus;
  }
  delayDuration = 0;
  isMinus = true;
  isReverse = !isReverse;
}

void BalloonBehavior::Reflect(engine::TypeBuilder<BalloonBehavior>& t) {
  t.Field("_enemies", &BalloonBehavior::_enemies).Field("power", &BalloonBehavior::power).Check([](const BalloonBehavior& b, Problems& out) {
    for (std::size_t i = 0; i < b._enemies.size(); ++i)
      engine::RequireRef<engine::Rigidbody>(b._enemies[i], "_enemies entry " + std::to_string(i), out);
  });
}

void BalloonBehavior::Start() {
  for (const auto& ref : _enemies)
    if (auto* body = engine::As<engine::Rigidbody>(ref)) body->gameObject().SetActive(false);
}

void BalloonBehavior::OnCollisionEnter(const engine::Collision&) {
  // The first contact of any kind bursts the balloon; the enemies are released once and later
  // contacts do nothing.
  if (burst_) return;
  burst_ = true;
  engine::Debug::Log("enemyAppear");
  for (const auto& ref : _enemies)
    if (auto* body = engine::As<engine::Rigidbody>(ref)) {
      // Activated before the push, because a body on an inactive object takes no part in the
      // simulation and the impulse would be lost.
      body->gameObject().SetActive(true);
      body->AddForce(power, engine::ForceMode::Impulse);
    }
}

// ---- animation switches ----

void GiveUpAnimation::Reflect(engine::TypeBuilder<GiveUpAnimation>& t) {
  t.Field("delayDuration", &GiveUpAnimation::delayDuration).Field("_animator", &GiveUpAnimation::_animator);
}

void GiveUpAnimation::Update() {
  const engine::Input* input = scene().GetSystem<engine::Input>();
  // Each press starts a delay of its own; when several run out, the later ones just set the same
  // flag to true again.
  if (input && input->GetPointerDown(0)) StartCoroutine(CoGiveUp());
}

engine::Routine GiveUpAnimation::CoGiveUp() {
  if (delayDuration > 0) co_yield engine::WaitForSeconds{delayDuration};
  SetBool(AnimatorOf(*this, _animator), "Idle", true);
}

void PlayAnimation::Reflect(engine::TypeBuilder<PlayAnimation>& t) {
  t.Field("_animator", &PlayAnimation::_animator)
      .Field("delayDuration", &PlayAnimation::delayDuration)
      .Field("_simpleShake", &PlayAnimation::_simpleShake)
      .Field("isOpen", &PlayAnimation::isOpen)
      .Method("DelayAndPlay", &PlayAnimation::DelayAndPlay);
}

void PlayAnimation::DelayAndPlay() {
  // Works as a toggle: a call that turns isOpen true plays the clip and schedules the shake, and
  // the next one closes again.
  isOpen = !isOpen;
  if (!isOpen) {
    // This cancels tweens on this object. A shake still waiting in CoShake is held back by its own
    // test of isOpen.
    engine::Tween::KillTweensOf(gameObject());
    return;
  }
  if (engine::Animator* a = AnimatorOf(*this, _animator); a && a->runtimeAnimatorController()) a->Play("Default", 0, 0);
  if (gameObject().activeInHierarchy()) StartCoroutine(CoShake());
}

engine::Routine PlayAnimation::CoShake() {
  if (delayDuration > 0) co_yield engine::WaitForSeconds{delayDuration};
  if (isOpen) Shake(_simpleShake);
}

void SetRandomEnemyAnimation::Reflect(engine::TypeBuilder<SetRandomEnemyAnimation>& t) {
  t.Field("animator", &SetRandomEnemyAnimation::animator)
      .Field("selectedIndex", &SetRandomEnemyAnimation::selectedIndex)
      .Field("isOpen", &SetRandomEnemyAnimation::isOpen)
      .Method("SetNextAnimation", &SetRandomEnemyAnimation::SetNextAnimation);
}

void SetRandomEnemyAnimation::Awake() {
  // Loaded in Awake so that the clips are there when Start calls SetNextAnimation.
  if (engine::Resources* resources = scene().GetSystem<engine::Resources>())
    _animationClips = resources->LoadAll<engine::AnimationClip>("Animations");
}

void SetRandomEnemyAnimation::Start() {
  engine::Animator* a = AnimatorOf(*this, animator);
  if (!a) {
    engine::Debug::LogError(transform().GetPath() + ": SetRandomEnemyAnimation: no Animator on it or below");
    return;
  }
  // The override has to be prepared and playing before SetNextAnimation, which swaps clips inside
  // it and gives up when there is none.
  _animatorOverrideController = Orvane::Tobrin::PrepareAnimationOverride(scene(), *a, "Walk", transform().GetPath());
  Orvane::Tobrin::PlayAnimationOverride(*a, _animatorOverrideController);
  SetNextAnimation();
}

// Draws clips at random without repeats. selectedIndex lists those already shown, and once every
// playable clip is in it the list is emptied for a new round. With three playable clips shown as
// 2, 0, 1, the fourth call may draw any of them, even 1 again. Returns -1 when nothing is
// playable.
int SetRandomEnemyAnimation::PickIndex() {
  const int n = static_cast<int>(_animationClips.size());
  auto playable = [&](int i) { return _animationClips[static_cast<std::size_t>(i)] && _animationClips[static_cast<std::size_t>(i)]->name != "Nakayubi"; };
  int choices = 0;
  for (int i = 0; i < n; ++i) choices += playable(i) ? 1 : 0;
  // Without this exit the redraw loop below could never end.
  if (choices == 0) return -1;
  auto used = [&](int i) { return std::find(selectedIndex.begin(), selectedIndex.end(), i) != selectedIndex.end(); };
  int fresh = 0;
  for (int i = 0; i < n; ++i) fresh += playable(i) && !used(i) ? 1 : 0;
  if (fresh == 0) selectedIndex.clear();  // every playable clip has had its turn
  // At least one playable clip is unused by now, so the redraw can succeed; it rejects used, null
  // and excluded entries alike.
  int pick = scene().random().Range(0, n);
  while (used(pick) || !playable(pick)) pick = scene().random().Range(0, n);
  selectedIndex.push_back(pick);
  engine::Debug::Log("_animationClipsCount:" + std::to_string(n) + " selectedIndexCount:" + std::to_string(selectedIndex.size()));
  return pick;
}

void SetRandomEnemyAnimation::SetNextAnimation() {
  // Acts on every second call: one that turns isOpen true returns here, and one that turns it
  // false goes on to set the next clip.
  isOpen = !isOpen;
  if (isOpen) return;
  transform().setLocalEulerAngles({0, 180, 0});
  engine::Animator* a = AnimatorOf(*this, animator);
  if (!a || !_animatorOverrideController) return;
  const int pick = PickIndex();
  std::shared_ptr<engine::AnimationClip> clip = pick >= 0 ? _animationClips[static_cast<std::size_t>(pick)] : nullptr;
  // Reached when PickIndex found nothing playable; a walking clip loaded by its path then stands
  // in.
  if (!clip) {
    engine::Debug::LogError("アニメーションたちがロードされてないよ");
    if (engine::Resources* resources = scene().GetSystem<engine::Resources>())
      clip = resources->Load<engine::AnimationClip>("Animations/Walk");
  }
  _animatorOverrideController->SetClip("Default", clip);
  // Starting from time 0 makes the new clip begin at its first frame even when the state is
  // already playing.
  a->Play("Default", 0, 0);
}
