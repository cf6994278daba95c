/*
 * Turns trigger and collision callbacks into kills, editor events and velocity changes. Most
 * handlers first resolve the other collider to a living Enemy or the hand, then call
 * KillWithEffect. Components that depend on wired references check them in Start and keep the
 * result in ready_, and their later methods do nothing while it is false. The cannon and the train
 * split their work: a callback records what has begun, and FixedUpdate carries it out on the
 * physics steps that follow.
 */
#include "gimmicks/level_scripts/kills.h"

#include <string>

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "game/effects/explosion.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "gimmicks/level_scripts/contact.h"

namespace {

constexpr float kKillForce = 10;

// Kills a living enemy at the first contact point, as dv_11 does.
void KillOnContact(const engine::Collision& collision) {
  Enemy* e = level_scripts::LivingEnemyOf(collision.collider);
  if (!e) return;
  // A contact may arrive without points; the enemy's own position then stands in for the place of
  // the blow.
  const engine::Vector3 at = collision.contactCount() > 0 ? collision.GetContact(0).point : e->transform().position();
  e->KillWithEffect(Enemy::KillType::Power, at, engine::kVectorZero, kKillForce);
}

}  // namespace

void dv_7_hand::Reflect(engine::TypeBuilder<dv_7_hand>&) {}

void dv_7_hand::OnTriggerEnter(engine::Collider* other) {
  // LivingEnemyOf filters out the dead, so further limbs of the same enemy entering later do not
  // kill it again.
  if (Enemy* e = level_scripts::LivingEnemyOf(other))
    e->KillWithEffect(Enemy::KillType::Punch, other->ClosestPoint(transform().position()), engine::kVectorZero, kKillForce);
}

void dv_11::Reflect(engine::TypeBuilder<dv_11>&) {}

void dv_11::OnCollisionEnter(const engine::Collision& collision) { KillOnContact(collision); }

void OstelKillGimmick::Reflect(engine::TypeBuilder<OstelKillGimmick>& t) {
  t.Field("checkKill", &OstelKillGimmick::checkKill).Method("SetActiveCheckFlag", &OstelKillGimmick::SetActiveCheckFlag);
}

void OstelKillGimmick::OnCollisionEnter(const engine::Collision& collision) {
  if (checkKill) KillOnContact(collision);
}

void OstelExplosive::Reflect(engine::TypeBuilder<OstelExplosive>& t) { t.Field("onGimmick", &OstelExplosive::onGimmick); }

void OstelExplosive::OnCollisionEnter(const engine::Collision& collision) {
  const engine::GameObject* other = collision.gameObject;
  if (!other) return;
  const int ragdoll = engine::LayerMask::NameToLayer("RagDoll");
  // Either test is enough: an object with another name still counts by its layer, and if the layer
  // lookup fails, the name alone decides.
  if (other->name().find("Enemy") != std::string::npos || (ragdoll >= 0 && other->layer() == ragdoll)) onGimmick.Invoke();
}

// ---- kill count ----

void OstelKillCountEvent::Reflect(engine::TypeBuilder<OstelKillCountEvent>& t) {
  t.Field("onKillEvent", &OstelKillCountEvent::onKillEvent)
      .Field("eventKillCount", &OstelKillCountEvent::eventKillCount)
      .Field("enemies", &OstelKillCountEvent::enemies)
      .Field("hasCalledEvent", &OstelKillCountEvent::hasCalledEvent)
      .Check([](const OstelKillCountEvent& k, std::vector<engine::FieldProblem>& out) {
        engine::RequireRefs<Enemy>(k.enemies, "enemies", out);
      });
}

// The result is not kept because Update can run with bad entries: a reference that yields no Enemy
// just adds nothing to the total.
void OstelKillCountEvent::Start() { engine::ReportFieldProblems(*this); }

void OstelKillCountEvent::Update() {
  if (hasCalledEvent) return;
  // The total is rebuilt from nothing each frame, so an enemy listed twice counts twice. With an
  // eventKillCount of 0 the event goes out on the first Update in which nobody listed is dead.
  int killed = 0;
  for (const auto& ref : enemies)
    if (const Enemy* e = engine::As<Enemy>(ref); e && e->killed) ++killed;
  if (killed != eventKillCount) return;
  // Set before the listeners run, so they already see the event as called.
  hasCalledEvent = true;
  onKillEvent.Invoke();
}

void OstelGravityEnableEvent::Reflect(engine::TypeBuilder<OstelGravityEnableEvent>& t) {
  t.Field("rigidbody", &OstelGravityEnableEvent::rigidbody)
      .Method("SetGravityEnable", &OstelGravityEnableEvent::SetGravityEnable)
      .Check([](const OstelGravityEnableEvent& g, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Rigidbody>(g.rigidbody, "rigidbody", out);
      });
}

void OstelGravityEnableEvent::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void OstelGravityEnableEvent::SetGravityEnable() {
  if (!ready_) return;
  if (auto* body = engine::As<engine::Rigidbody>(rigidbody)) {
    body->setUseGravity(true);
    // A sleeping body is left out of the simulation, so without this one at rest could hang in
    // place despite its new gravity.
    body->WakeUp();
  }
}

void OstelSetActiveEvent::Reflect(engine::TypeBuilder<OstelSetActiveEvent>& t) {
  t.Field("target", &OstelSetActiveEvent::target)
      .Method("ActiveEvent", &OstelSetActiveEvent::ActiveEvent)
      .Check([](const OstelSetActiveEvent& a, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(a.target, "target", out);
      });
}

void OstelSetActiveEvent::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void OstelSetActiveEvent::ActiveEvent() {
  if (!ready_) return;
  if (engine::GameObject* t = target.get()) t->SetActive(true);
}

void FireTrigger1::Reflect(engine::TypeBuilder<FireTrigger1>&) {}

void FireTrigger1::OnTriggerStay(engine::Collider* other) {
  Explosive* bomb = other->gameObject().GetComponent<Explosive>();
  // The collider may sit on a child of the bomb, so the object that holds its rigidbody is tried
  // next.
  if (!bomb)
    if (engine::Rigidbody* body = other->attachedRigidbody()) bomb = body->gameObject().GetComponent<Explosive>();
  if (bomb) bomb->Explosion();
}

// ---- human cannonball ----

void CannonHuman::Reflect(engine::TypeBuilder<CannonHuman>& t) {
  t.Field("enemy", &CannonHuman::enemy)
      .Field("forward", &CannonHuman::forward)
      .Field("explosion", &CannonHuman::explosion)
      .Field("force", &CannonHuman::force)
      .Check([](const CannonHuman& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(c.enemy, "enemy", out);
        engine::RequireRef<engine::GameObject>(c.forward, "forward", out);
      });
}

void CannonHuman::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void CannonHuman::OnTriggerEnter(engine::Collider* other) {
  if (engine::Debug::isDevelopment())
    engine::Debug::Log("CannonHuman: '" + other->gameObject().name() + "' entered '" + transform().GetPath() + "'");
  if (!ready_ || !level_scripts::IsHand(other)) return;
  Enemy* e = engine::As<Enemy>(enemy);
  if (!e || !forward) return;
  e->KillWithEffect(Enemy::KillType::Punch, engine::kVectorZero, engine::kVectorZero, kKillForce);
  if (engine::GameObject* blast = explosion.get()) blast->SetActive(true);
  // The count is refilled, not added to: an entry with 2 pushes left makes it 5, not 7.
  pushesLeft = kPushSteps;
}

void CannonHuman::FixedUpdate() {
  if (pushesLeft <= 0) return;
  // Counted down before the references are looked up, so a step on which the enemy or the aim is
  // gone is still used up and the shot ends on time.
  --pushesLeft;
  Enemy* e = engine::As<Enemy>(enemy);
  engine::GameObject* aim = forward.get();
  if (!e || !aim) return;
  // Read anew on each step, so turning `forward` during the shot bends it. The push is added
  // straight to the velocity and mass plays no part: with a force of 20, five steps add 100 along
  // the axis, before gravity and collisions.
  const engine::Vector3 push = aim->transform().forward() * force;
  for (const auto& ref : e->GetRagdollRigidbodies())
    if (engine::Rigidbody* body = ref.get()) body->setVelocity(body->velocity() + push);
}

// ---- train ----

void dv_4_Train::Reflect(engine::TypeBuilder<dv_4_Train>& t) {
  t.Field("run", &dv_4_Train::run)
      .Field("rigidbody", &dv_4_Train::rigidbody)
      .Field("joints", &dv_4_Train::joints)
      .Field("enemies", &dv_4_Train::enemies)
      .Check([](const dv_4_Train& tr, std::vector<engine::FieldProblem>& out) {
        engine::RequireRefOrOwn<engine::Rigidbody>(tr.rigidbody, tr.gameObject(), "rigidbody", out);
        engine::RequireRefs<engine::FixedJoint>(tr.joints, "joints", out);
        engine::RequireRefs<Enemy>(tr.enemies, "enemies", out);
        // Rider i hangs on joint i, so lists of different lengths would leave a rider with no
        // joint or a joint with no rider.
        if (tr.joints.size() != tr.enemies.size())
          out.push_back({"joints", "has " + std::to_string(tr.joints.size()) + " entries for " +
                                       std::to_string(tr.enemies.size()) + " enemies"});
      });
}

void dv_4_Train::Start() { ready_ = !engine::ReportFieldProblems(*this); }

engine::Rigidbody* dv_4_Train::Body() const {
  return engine::AsOrOwn<engine::Rigidbody>(rigidbody, gameObject());
}

// Can be called again for the same index: an index past the end returns at once, and an emptied
// slot has no joint left to destroy.
void dv_4_Train::DropJoint(std::size_t i) {
  if (i >= joints.size()) return;
  if (auto* joint = engine::As<engine::FixedJoint>(joints[i])) {
    joint->setEnabled(false);  // out of the world now, before the next step; the component goes at the frame's end
    scene().Destroy(*joint);
  }
  // Emptying the slot is what tells FixedUpdate that this rider has already been let go.
  joints[i].reset();
}

void dv_4_Train::FixedUpdate() {
  if (!ready_) return;
  engine::Rigidbody* body = Body();
  // Written on every step, so drag, bumps and gravity cannot build up. It replaces all three axes,
  // which also holds sideways and vertical speed at 0.
  if (run && body) body->setVelocity({0, 0, kSpeed});
  // Not tied to `run`, so a rider killed while the train still stands falls off too.
  for (std::size_t i = 0; i < enemies.size(); ++i)
    if (const Enemy* e = engine::As<Enemy>(enemies[i]); e && e->killed && i < joints.size() && joints[i]) DropJoint(i);
}

void dv_4_Train::OnCollisionEnter(const engine::Collision& collision) {
  if (ready_ && level_scripts::IsHand(collision.collider)) run = true;
}

void dv_4_Train::OnTriggerEnter(engine::Collider* other) {
  if (!ready_ || other->gameObject().name() != "EndTrigger") return;
  for (const auto& ref : enemies) {
    Enemy* e = engine::As<Enemy>(ref);
    // Riders killed on the way are passed over, so their bodies are not thrown from wherever they
    // fell.
    if (!e || e->killed) continue;
    e->KillWithEffect(Enemy::KillType::Punch, engine::kVectorZero, engine::kVectorZero, kKillForce);
    // The same velocity goes to each ragdoll body, replacing what it had, so the parts leave
    // together along world z.
    for (const auto& part : e->GetRagdollRigidbodies())
      if (engine::Rigidbody* b = part.get()) b->setVelocity({0, 0, kThrow});
  }
  for (std::size_t i = 0; i < joints.size(); ++i) DropJoint(i);
  // Cleared along with the velocity: were `run` still true, the next FixedUpdate would set the
  // train going again at kSpeed.
  run = false;
  if (engine::Rigidbody* body = Body()) body->setVelocity(engine::kVectorZero);
}
