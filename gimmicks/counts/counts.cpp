/*
 * Level scripts that react to the number of standing enemies, to contacts, or on each physics
 * step. The count-driven ones poll StandingEnemies every frame and start a delayed coroutine once
 * the count has fallen to their threshold; the contact-driven ones act on enemies found by name,
 * on an enemy's collider, or on their own animator or body. Most check their fields in Start and
 * stay idle when a problem is reported. One-shot scripts set is_triggered before starting their
 * coroutine, so a delay cannot start the same effect twice.
 */
#include "gimmicks/counts/counts.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/enemy_parent.h"
#include "game/level/level.h"
#include "gimmicks/counts/animation_override.h"

namespace Orvane::Tobrin {

namespace {

using Problems = std::vector<engine::FieldProblem>;

// The hand is known by its object's name, "Hand"; the fist that makes the contact sits on the
// hand's own object tree, so anything under a Hand counts too.
bool IsHand(const engine::GameObject* o) {
  // A null object is no hand. The name is tested first because it needs no walk up the object
  // tree.
  return o && (o->name() == "Hand" || o->GetComponentInParent<Hand>(true) != nullptr);
}

// Every standing enemy of the parent whose object's name contains `part`.
std::vector<Enemy*> StandingNamed(const EnemyParent& parent, const std::string& part) {
  // The match is a case-sensitive substring: "Guard" finds "Guard (1)" but not "guard". An empty
  // part matches every name. Unlike StandingEnemies, this does not ask whether the enemy's object
  // is active.
  std::vector<Enemy*> out;
  for (const engine::Ref<Enemy>& ref : parent.enemies)
    if (Enemy* e = ref.get(); e && !e->killed && e->gameObject().name().find(part) != std::string::npos) out.push_back(e);
  return out;
}

// The object's own Animator wins over one further down; null when there is neither.
engine::Animator* AnimatorOf(const engine::Component& c) {
  if (auto* a = c.GetComponent<engine::Animator>()) return a;
  return c.GetComponentInChildren<engine::Animator>(true);
}

}  // namespace

// An enemy counts while it is not killed and its object is active in the hierarchy, so a listed
// reinforcement that is still switched off does not hold the count up. Empty references are
// skipped.
int StandingEnemies(const EnemyParent& parent) {
  int n = 0;
  for (const engine::Ref<Enemy>& ref : parent.enemies)
    if (const Enemy* e = ref.get(); e && !e->killed && e->gameObject().activeInHierarchy()) ++n;
  return n;
}

// ---- reinforcements ----

void WaitingEnemy::Reflect(engine::TypeBuilder<WaitingEnemy>& t) {
  t.Field("gameObject", &WaitingEnemy::gameObject).Field("fireCount", &WaitingEnemy::fireCount).Field("delayActive", &WaitingEnemy::delayActive);
}

void WaitingEnemyCondition::Reflect(engine::TypeBuilder<WaitingEnemyCondition>& t) {
  t.Field("waiting_enemy", &WaitingEnemyCondition::waiting_enemy).Field("is_triggered", &WaitingEnemyCondition::is_triggered);
}

void EnemyWipeoutActiveHandler::Reflect(engine::TypeBuilder<EnemyWipeoutActiveHandler>& t) {
  t.Field("enemy_parent", &EnemyWipeoutActiveHandler::enemy_parent)
      .Field("waitingEnemies", &EnemyWipeoutActiveHandler::waitingEnemies)
      .Field("waitingEnemyConditions", &EnemyWipeoutActiveHandler::waitingEnemyConditions)
      .Check([](const EnemyWipeoutActiveHandler& h, Problems& out) {
        engine::RequireRef<EnemyParent>(h.enemy_parent, "enemy_parent", out);
        // Problems carry the entry's index, so one bad entry in a long list can be found from the
        // report.
        for (std::size_t i = 0; i < h.waitingEnemies.size(); ++i)
          if (!h.waitingEnemies[i].gameObject)
            out.push_back({"waitingEnemies", "entry " + std::to_string(i) + ": gameObject is not set"});
      });
}

void EnemyWipeoutActiveHandler::Start() {
  ready_ = !engine::ReportFieldProblems(*this);
  // The conditions are rebuilt from waitingEnemies, so whatever was stored in that field before is
  // discarded and every entry starts untriggered.
  waitingEnemyConditions.clear();
  for (const WaitingEnemy& w : waitingEnemies) {
    waitingEnemyConditions.push_back({w, false});
    // Reinforcements are switched off here and come back only through SetActiveWithDelay.
    if (engine::GameObject* o = w.gameObject.get()) o->SetActive(false);
  }
}

void EnemyWipeoutActiveHandler::Update() {
  const EnemyParent* parent = ready_ ? engine::As<EnemyParent>(enemy_parent) : nullptr;
  if (!parent) return;
  const int standing = StandingEnemies(*parent);
  for (WaitingEnemyCondition& c : waitingEnemyConditions) {
    // An entry fires when the count is at or below its fireCount: with fireCount 2 it waits at 3
    // standing and fires at 2, or at 1 if two enemies fall in the same frame.
    if (c.is_triggered || c.waiting_enemy.fireCount < standing) continue;
    c.is_triggered = true;
    StartCoroutine(SetActiveWithDelay(c.waiting_enemy.gameObject, c.waiting_enemy.delayActive));
    engine::Debug::Log("EnemyWipeoutActiveHandler: " + std::to_string(standing));
    // Leaving here makes the next entry face a fresh count. Take two entries with fireCount 0 and
    // no delay: once the first is active, and if the parent lists it, the count is 1 and the
    // second waits until it is back to 0.
    return;  // one a frame
  }
}

// The reference is taken by value because the coroutine can outlive the call that started it, and
// it is tested after the wait because the object may be destroyed meanwhile.
engine::Routine EnemyWipeoutActiveHandler::SetActiveWithDelay(engine::Ref<engine::GameObject> obj, float delayActive) {
  if (delayActive > 0) co_yield engine::WaitForSeconds{delayActive};
  if (engine::GameObject* o = obj.get()) o->SetActive(true);
}

// ---- animation on a count or a landing ----

void EnemyWipeoutAnimatorHandler::Reflect(engine::TypeBuilder<EnemyWipeoutAnimatorHandler>& t) {
  t.Field("enemy_parent", &EnemyWipeoutAnimatorHandler::enemy_parent)
      .Field("animationName", &EnemyWipeoutAnimatorHandler::animationName)
      .Field("delayAnimation", &EnemyWipeoutAnimatorHandler::delayAnimation)
      .Field("fireCount", &EnemyWipeoutAnimatorHandler::fireCount)
      .Field("is_triggered", &EnemyWipeoutAnimatorHandler::is_triggered)
      .Check([](const EnemyWipeoutAnimatorHandler& h, Problems& out) {
        engine::RequireRef<EnemyParent>(h.enemy_parent, "enemy_parent", out);
        if (!AnimatorOf(h)) out.push_back({"(object)", "has no Animator on it or below"});
      });
}

void EnemyWipeoutAnimatorHandler::Start() {
  ready_ = !engine::ReportFieldProblems(*this);
  // The clip is loaded at the start of the level, so the trigger itself only has to install it.
  if (engine::Animator* a = ready_ ? AnimatorOf(*this) : nullptr)
    overrideAnimationController = PrepareAnimationOverride(scene(), *a, animationName, transform().GetPath());
}

void EnemyWipeoutAnimatorHandler::Update() {
  const EnemyParent* parent = ready_ && !is_triggered ? engine::As<EnemyParent>(enemy_parent) : nullptr;
  // The test is at or below, so fireCount 0 means every enemy of the parent is down. As
  // is_triggered is a reflected field, data that sets it keeps the animation from playing at all.
  if (!parent || fireCount < StandingEnemies(*parent)) return;
  is_triggered = true;
  StartCoroutine(CoPlay());
}

engine::Routine EnemyWipeoutAnimatorHandler::CoPlay() {
  if (delayAnimation > 0) co_yield engine::WaitForSeconds{delayAnimation};
  // The animator is looked up again after the wait instead of being held across it. If preparation
  // returned null, the call does nothing.
  if (engine::Animator* a = AnimatorOf(*this)) PlayAnimationOverride(*a, overrideAnimationController);
}

void Landing::Reflect(engine::TypeBuilder<Landing>& t) {
  t.Field("animationName", &Landing::animationName)
      .Field("delayAnimation", &Landing::delayAnimation)
      .Field("ground_name", &Landing::ground_name)
      .Field("is_triggered", &Landing::is_triggered)
      .Field("rb", &Landing::rb)
      .Check([](const Landing& l, Problems& out) {
        if (!AnimatorOf(l)) out.push_back({"(object)", "has no Animator on it or below"});
      });
}

void Landing::Start() {
  if (engine::ReportFieldProblems(*this)) {
    // This script has no separate ready flag; marking it triggered makes OnCollisionEnter return
    // early.
    is_triggered = true;  // nothing to play
    return;
  }
  // The field check has just confirmed that an Animator exists, so the lookup can be dereferenced.
  overrideAnimationController = PrepareAnimationOverride(scene(), *AnimatorOf(*this), animationName, transform().GetPath());
}

void Landing::OnCollisionEnter(const engine::Collision& collision) {
  // The ground's name must match in full. Other contacts leave the script armed, so touching a
  // wall first does not use up the landing.
  if (is_triggered || !collision.gameObject || collision.gameObject->name() != ground_name) return;
  is_triggered = true;
  StartCoroutine(CoPlay());
}

engine::Routine Landing::CoPlay() {
  if (delayAnimation > 0) co_yield engine::WaitForSeconds{delayAnimation};
  if (engine::Animator* a = AnimatorOf(*this)) PlayAnimationOverride(*a, overrideAnimationController);
}

// ---- hand-triggered ----

void ForceLookAt::Reflect(engine::TypeBuilder<ForceLookAt>& t) {
  t.Field("enemy_parent", &ForceLookAt::enemy_parent).Field("enemy_name", &ForceLookAt::enemy_name).Check([](const ForceLookAt& f, Problems& out) {
    engine::RequireRef<EnemyParent>(f.enemy_parent, "enemy_parent", out);
  });
}

void ForceLookAt::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void ForceLookAt::OnCollisionEnter(const engine::Collision& collision) {
  const EnemyParent* parent = ready_ ? engine::As<EnemyParent>(enemy_parent) : nullptr;
  // There is no one-shot flag: each new hand contact turns the matching enemies towards this
  // object again, including any that were not yet listed at an earlier contact.
  if (!parent || !IsHand(collision.gameObject)) return;
  for (Enemy* e : StandingNamed(*parent, enemy_name)) e->ForceLookAt(transform());
}

void ForceSetConstraintsNone::Reflect(engine::TypeBuilder<ForceSetConstraintsNone>& t) {
  t.Field("enemy_parent", &ForceSetConstraintsNone::enemy_parent)
      .Field("enemy_name", &ForceSetConstraintsNone::enemy_name)
      .Check([](const ForceSetConstraintsNone& f, Problems& out) {
        engine::RequireRef<EnemyParent>(f.enemy_parent, "enemy_parent", out);
      });
}

void ForceSetConstraintsNone::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void ForceSetConstraintsNone::OnCollisionEnter(const engine::Collision& collision) {
  const EnemyParent* parent = ready_ ? engine::As<EnemyParent>(enemy_parent) : nullptr;
  if (!parent || !IsHand(collision.gameObject)) return;
  // Only a Rigidbody on the enemy's own object is released; enemies without one are passed over.
  // With no constraints left, physics can move and turn the body on all axes.
  for (Enemy* e : StandingNamed(*parent, enemy_name))
    if (auto* body = e->GetComponent<engine::Rigidbody>()) body->setConstraints(engine::RigidbodyConstraints::None);
}

void Shield::Reflect(engine::TypeBuilder<Shield>& t) {
  t.Field("enemy", &Shield::enemy)
      .Field("disableDuration", &Shield::disableDuration)
      .Field("is_triggered", &Shield::is_triggered)
      .Check([](const Shield& s, Problems& out) { engine::RequireRef<Enemy>(s.enemy, "enemy", out); });
}

void Shield::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void Shield::OnCollisionEnter(const engine::Collision& collision) {
  engine::Debug::Log("盾がナグラれた： " + (collision.gameObject ? collision.gameObject->name() : std::string("?")));
  if (!ready_ || is_triggered) return;
  // The first contact with anything uses up the shield, and nothing here clears the flag, so the
  // bearer's collider is switched off once at most.
  is_triggered = true;
  const Enemy* bearer = engine::As<Enemy>(enemy);
  engine::Collider* body = bearer ? bearer->GetComponent<engine::Collider>() : nullptr;
  if (body) StartCoroutine(CoProtect(engine::Ref<engine::Collider>(*body)));
}

engine::Routine Shield::CoProtect(engine::Ref<engine::Collider> collider) {
  collider->setEnabled(false);
  co_yield engine::WaitForSeconds{disableDuration};
  // The bearer may have been destroyed during the wait, so the reference is tested before the
  // collider is switched back on.
  if (engine::Collider* c = collider.get()) c->setEnabled(true);
}

// ---- physics helpers ----

void ContinuousRotation::Reflect(engine::TypeBuilder<ContinuousRotation>& t) {
  t.Field("rotationSpeed", &ContinuousRotation::rotationSpeed);
}

void ContinuousRotation::Start() {
  // The body's spin is clamped to its maximum angular velocity, so the limit is set to 100 before
  // FixedUpdate starts adding torque.
  if (auto* body = GetComponent<engine::Rigidbody>()) body->setMaxAngularVelocity(100);
  else engine::Debug::LogError(transform().GetPath() + ": Orvane.Tobrin.ContinuousRotation: no Rigidbody on the object");
}

void ContinuousRotation::FixedUpdate() {
  // The torque is added on every physics step, so the spin builds up towards the limit;
  // rotationSpeed is a push and not the speed reached.
  if (auto* body = GetComponent<engine::Rigidbody>()) body->AddTorque(rotationSpeed);
}

void FreezeRotation::Reflect(engine::TypeBuilder<FreezeRotation>& t) {
  t.Field("parentTransform", &FreezeRotation::parentTransform)
      .Field("rb", &FreezeRotation::rb)
      .Field("initialLocalRotation", &FreezeRotation::initialLocalRotation)
      .Field("initialPositionDir", &FreezeRotation::initialPositionDir)
      .Check([](const FreezeRotation& f, Problems& out) {
        engine::RequireRef<engine::Rigidbody>(f.rb, "rb", out, true);
        if (!f.parentTransform && !f.transform().parent()) out.push_back({"parentTransform", "is not set and the object has no parent"});
      });
}

void FreezeRotation::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // The check has made sure that a parent exists whenever the field is empty.
  if (!parentTransform) parentTransform = engine::Ref<engine::GameObject>(transform().parent()->gameObject());
  // The offset is kept in world space. With the parent at (0,1,0) and this object at (0,3,0) it is
  // (0,2,0); when the parent moves to (5,1,0), FixedUpdate places the object at (5,3,0), however
  // the parent has turned.
  initialPositionDir = transform().position() - parentTransform->transform().position();
  initialLocalRotation = transform().localRotation();
  ready_ = true;
}

void FreezeRotation::FixedUpdate() {
  engine::GameObject* parent = ready_ ? parentTransform.get() : nullptr;
  if (!parent) return;
  const engine::Vector3 at = parent->transform().position() + initialPositionDir;
  transform().setPosition(at);
  // The local rotation has to be restored before the world rotation is read for the body below, or
  // the body would receive the rotation that is being undone.
  transform().setLocalRotation(initialLocalRotation);
  if (engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(rb, gameObject())) {
    // The body gets the same pose as the transform so that the two agree in the physics step.
    body->setPosition(at);
    body->setRotation(transform().rotation());
    // Without this, spin picked up from contacts would turn the body away again between steps.
    body->setAngularVelocity(engine::kVectorZero);
  }
}

void InitialAngularVelocity::Reflect(engine::TypeBuilder<InitialAngularVelocity>& t) {
  t.Field("initialAngularVelocity", &InitialAngularVelocity::initialAngularVelocity)
      .Field("stopIfCollisionEnter", &InitialAngularVelocity::stopIfCollisionEnter)
      .Field("rb", &InitialAngularVelocity::rb)
      .Check([](const InitialAngularVelocity& i, Problems& out) {
        if (i.rb) engine::RequireRef<engine::Rigidbody>(i.rb, "rb", out);
        else if (!i.GetComponent<engine::Rigidbody>()) out.push_back({"rb", "is not set and the object has no Rigidbody"});
      });
}

void InitialAngularVelocity::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // The check guarantees a body, either the one referred to or the object's own. The velocity is
  // given once, so damping and contacts may change it afterwards.
  engine::AsOrOwn<engine::Rigidbody>(rb, gameObject())->setAngularVelocity(initialAngularVelocity);
}

void InitialAngularVelocity::OnCollisionEnter(const engine::Collision&) {
  // With the option on, each new contact with anything stops the spin, not just the first;
  // movement in a straight line is left alone.
  if (!stopIfCollisionEnter) return;
  if (engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(rb, gameObject())) body->setAngularVelocity(engine::kVectorZero);
}

}  // namespace Orvane::Tobrin
