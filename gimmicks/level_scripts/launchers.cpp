/*
 * Moves, throws and spawns level objects in answer to contacts, triggers and wired events. Where a
 * physics body is placed by hand, both its transform and the body itself get the position, so that
 * the two agree at once. The pitcher, the fountain and the respawning prop copy an object,
 * activate the copy and then set it up. Work that waits runs in a coroutine that holds a Ref and
 * looks it up again after the wait, because its target may have been destroyed meanwhile.
 */
#include "gimmicks/level_scripts/launchers.h"

#include <string>

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/math/ease.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/effects/rigidbody_event.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "gimmicks/level_scripts/contact.h"

namespace {

// Compares object identity, not names, so that neither end of the portal pair is itself sent
// through.
bool IsPortal(const engine::Collider* other, const engine::Component& self, const engine::GameObject* exit) {
  const engine::GameObject& o = other->gameObject();
  return &o == &self.gameObject() || &o == exit;
}

void RequireExit(const engine::Ref<engine::GameObject>& exit, std::vector<engine::FieldProblem>& out) {
  engine::RequireRef<engine::GameObject>(exit, "exitPortal", out);
}

}  // namespace

// ---- portals ----

void EnemyPortal::Reflect(engine::TypeBuilder<EnemyPortal>& t) {
  t.Field("exitPortal", &EnemyPortal::exitPortal)
      .Field("enemyRigidbody", &EnemyPortal::enemyRigidbody)
      .Check([](const EnemyPortal& p, std::vector<engine::FieldProblem>& out) { RequireExit(p.exitPortal, out); });
}

void EnemyPortal::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void EnemyPortal::OnTriggerEnter(engine::Collider* other) {
  engine::GameObject* exit = exitPortal.get();
  if (!ready_ || !exit || IsPortal(other, *this, exit)) return;
  // Looked up on the collider's own object, not its parents, so a limb's collider on a child
  // object does not send the enemy through.
  Enemy* e = other->gameObject().GetComponent<Enemy>();
  engine::Rigidbody* body = other->attachedRigidbody();
  if (!e || !body) return;
  engine::Debug::Log("TeleportStart");
  enemyRigidbody = engine::Ref<engine::Object>(*body);
  const engine::Vector3 to = exit->transform().position();
  body->transform().setPosition(to);
  body->setPosition(to);
  // The enemy arrives at rest and drops from the exit; PortalA, in contrast, carries the speed
  // over.
  body->setVelocity(engine::kVectorZero);
}

void PortalA::Reflect(engine::TypeBuilder<PortalA>& t) {
  t.Field("exitPortal", &PortalA::exitPortal).Check([](const PortalA& p, std::vector<engine::FieldProblem>& out) {
    RequireExit(p.exitPortal, out);
  });
}

void PortalA::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void PortalA::OnTriggerEnter(engine::Collider* other) {
  engine::GameObject* exit = exitPortal.get();
  engine::Rigidbody* body = other->attachedRigidbody();
  if (!ready_ || !exit || !body || IsPortal(other, *this, exit)) return;
  const engine::Transform& e = exit->transform();
  // Only the speed survives the passage, and the exit decides the direction: a body entering at
  // (3, 0, 4) has speed 5 and leaves at (5, 0, 0) if the exit faces along x.
  const float speed = engine::Vec3::Magnitude(body->velocity());
  other->transform().SetPositionAndRotation(e.position(), e.rotation());
  body->setPosition(body->transform().position());
  body->setRotation(body->transform().rotation());
  body->setVelocity(e.forward() * speed);
}

void PortalB::Reflect(engine::TypeBuilder<PortalB>&) {}

// ---- a train sent off by a dead body ----

void TriggerTrain::Reflect(engine::TypeBuilder<TriggerTrain>& t) {
  t.Field("_train", &TriggerTrain::_train)
      .Field("_speed", &TriggerTrain::_speed)
      .Check([](const TriggerTrain& tt, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(tt._train, "_train", out);
        // Written as a negation so that NaN is refused along with zero and negative speeds; the
        // travel time is a distance divided by this value.
        if (!(tt._speed > 0)) out.push_back({"_speed", "must be above 0"});
      });
}

void TriggerTrain::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void TriggerTrain::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* train = _train.get();
  if (!ready_ || sent || !train || !collision.gameObject || collision.gameObject->layer() != Enemy::kDeadPartLayer || !(_speed > 0)) return;
  sent = true;  // one departure; a second body would only restart the run from where it is
  engine::Transform& t = train->transform();
  // The time follows from the distance still to go, so the pace is the same wherever the train
  // stands: 100 units at a `_speed` of 20 take 5 seconds. Linear easing then holds that pace from
  // start to end.
  const float seconds = std::abs(kEndX - t.position().x) / _speed;
  engine::Tween::MoveX(t, kEndX, seconds).SetEase(engine::Ease::Linear);
}

// ---- pitcher ----

void Pitcher::Reflect(engine::TypeBuilder<Pitcher>& t) {
  t.Field("_ball", &Pitcher::_ball)
      .Field("_releasePoint", &Pitcher::_releasePoint)
      .Field("_minPower", &Pitcher::_minPower)
      .Field("_maxPower", &Pitcher::_maxPower)
      .Method("OnAction", &Pitcher::OnAction)
      .Check([](const Pitcher& p, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(p._ball, "_ball", out);
        // Looked at only when a ball is assigned, so an empty field is reported once, as missing,
        // and not also as lacking a body.
        if (p._ball && !p._ball->GetComponent<engine::Rigidbody>()) out.push_back({"_ball", "has no Rigidbody"});
      });
}

void Pitcher::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void Pitcher::OnAction() {
  engine::GameObject* ball = _ball.get();
  if (!ready_ || !ball) return;
  // The copy goes under the pitcher's parent, not the pitcher, so a ball in flight does not follow
  // the pitcher's own movement.
  engine::GameObject& copy = scene().Instantiate(*ball, transform().parent(), false);
  copy.SetActive(true);
  // `_releasePoint` is in the pitcher's local space: for an unrotated, unscaled pitcher at (10, 0,
  // 0), a point of (0, 2, 1) releases the ball at (10, 2, 1).
  const engine::Vector3 at = transform().TransformPoint(_releasePoint);
  copy.transform().setPosition(at);
  engine::Random& r = scene().random();
  // Each axis is drawn on its own, and equal limits fix that axis. The result is used as a world
  // velocity, so turning the pitcher moves the release point but not the direction of the throw.
  // The braces make the draws run in the order x, y, z.
  const engine::Vector3 v{r.Range(_minPower.x, _maxPower.x), r.Range(_minPower.y, _maxPower.y),
                          r.Range(_minPower.z, _maxPower.z)};
  if (auto* body = copy.GetComponent<engine::Rigidbody>()) {
    body->setPosition(at);
    body->setVelocity(v);
  }
}

// ---- fountain ----

void Fountain::Reflect(engine::TypeBuilder<Fountain>& t) {
  t.Field("particle", &Fountain::particle).Check([](const Fountain& f, std::vector<engine::FieldProblem>& out) {
    engine::RequireRef<engine::ParticleSystem>(f.particle, "particle", out);
  });
}

void Fountain::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void Fountain::OnTriggerEnter(engine::Collider* other) {
  engine::GameObject* p = particle.get();
  // The component is checked on the original first, so a wrongly wired object is never copied.
  if (!ready_ || !p || !p->GetComponent<engine::ParticleSystem>()) return;
  // The copy is a child of the fountain and is placed once where the other object entered, so the
  // burst does not trail after that object.
  engine::GameObject& copy = scene().Instantiate(*p, &transform(), false);
  copy.transform().SetPositionAndRotation(other->transform().position(), engine::Quaternion(1, 0, 0, 0));
  copy.SetActive(true);
  if (auto* ps = copy.GetComponent<engine::ParticleSystem>()) {
    // One copy per entry: a finished burst goes, so a fountain fed for minutes keeps no litter.
    if (!ps->loop) ps->stopAction = engine::ParticleStopAction::Destroy;
    ps->Play();
  }
}

// ---- jumpers ----

void Jump::Reflect(engine::TypeBuilder<Jump>& t) {
  t.Field("jumpForce", &Jump::jumpForce).Field("rb", &Jump::rb).Check([](const Jump& j, std::vector<engine::FieldProblem>& out) {
    engine::RequireRefOrOwn<engine::Rigidbody>(j.rb, j.gameObject(), "rb", out);
  });
}

void Jump::OnCollisionEnter(const engine::Collision&) {
  // `jumpForce` is used as a speed, whatever the mass: 12 gives exactly (0, 12, 0), and any
  // sideways motion is lost. The body is resolved on each contact, so no ready flag is needed.
  if (engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(rb, gameObject())) body->setVelocity({0, static_cast<float>(jumpForce), 0});
}

void JumpChick::Reflect(engine::TypeBuilder<JumpChick>& t) {
  t.Field("jumpForce", &JumpChick::jumpForce).Field("rb", &JumpChick::rb).Check([](const JumpChick& j, std::vector<engine::FieldProblem>& out) {
    engine::RequireRefOrOwn<engine::Rigidbody>(j.rb, j.gameObject(), "rb", out);
  });
}

namespace {

// Parameters are taken by value because the coroutine outlives the call that starts it; references
// to the caller's locals would dangle after the wait.
engine::Routine CoJumpLater(engine::Ref<engine::Rigidbody> body, float delay, float speed) {
  co_yield engine::WaitForSeconds{delay};
  if (engine::Rigidbody* b = body.get()) b->setVelocity({0, speed, 0});
}

}  // namespace

void JumpChick::OnCollisionEnter(const engine::Collision&) {
  engine::Debug::Log("飛ぶぞ");
  engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(rb, gameObject());
  if (!body) return;
  // Each contact starts its own wait of up to a second, so chicks that land together jump apart,
  // and one chick touching twice has two jumps pending.
  StartCoroutine(CoJumpLater(engine::Ref<engine::Rigidbody>(*body), scene().random().Range(0.0f, 1.0f),
                             static_cast<float>(jumpForce)));
}

// ---- pulley ----

void PulleyController::Reflect(engine::TypeBuilder<PulleyController>& t) {
  t.Field("rotationAnchor", &PulleyController::rotationAnchor)
      .Field("deltaRotationSpeed", &PulleyController::deltaRotationSpeed)
      .Field("_rigidbody", &PulleyController::_rigidbody)
      .Field("_fakePhysicalCollider", &PulleyController::_fakePhysicalCollider)
      .Method("OnGimmick", &PulleyController::OnGimmick)
      .Check([](const PulleyController& p, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(p.rotationAnchor, "rotationAnchor", out);
        engine::RequireRef<engine::Rigidbody>(p._rigidbody, "_rigidbody", out);
        engine::RequireRef<engine::GameObject>(p._fakePhysicalCollider, "_fakePhysicalCollider", out, true);
      });
}

void PulleyController::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void PulleyController::FixedUpdate() {
  if (!ready_) return;
  // The angle is per physics step, with no time factor: a value of 2 turns the anchor by 100 over
  // 50 steps, so changing the step length changes the speed.
  if (engine::GameObject* a = rotationAnchor.get()) a->transform().Rotate({0, 0, deltaRotationSpeed});
}

void PulleyController::OnGimmick() {
  if (!ready_) return;
  if (auto* body = engine::As<engine::Rigidbody>(_rigidbody)) {
    // A kinematic body ignores gravity, so this has to be off for the next line to have an effect;
    // waking it then lets it fall even if it was at rest.
    body->setIsKinematic(false);
    body->setUseGravity(true);
    body->WakeUp();
  }
  if (engine::GameObject* c = _fakePhysicalCollider.get()) c->SetActive(true);
}

// ---- respawning prop ----

void dv_13::Reflect(engine::TypeBuilder<dv_13>& t) {
  // The field is called "template" in the data, but that word is reserved in C++, hence the
  // member's underscore.
  t.Field("template", &dv_13::template_).Check([](const dv_13& d, std::vector<engine::FieldProblem>& out) {
    engine::RequireRef<engine::GameObject>(d.template_, "template", out);
  });
}

void dv_13::Start() {
  // No flag is kept: Spawn is what starts the cycle, so if it is not called here, nothing later
  // runs.
  if (engine::ReportFieldProblems(*this)) return;
  Spawn();
}

// One turn of the cycle: make a copy, listen for the hand's hit on it, wait kRespawnSeconds, then
// call Spawn again. Earlier copies are not removed here.
void dv_13::Spawn() {
  engine::GameObject* original = template_.get();
  if (!original) return;
  engine::GameObject& copy = scene().Instantiate(*original, &transform(), false);
  copy.SetActive(true);
  ++spawned;
  // Reopened for the new copy; left true, it would make the callback below ignore every hit and
  // the cycle would stop after one respawn.
  waiting_ = false;
  current_ = engine::Ref<engine::GameObject>(copy);
  auto& events = copy.AddComponent<RigidbodyEvent>();
  // The callback is stored on the copy, which may outlast this component, so it holds Refs that
  // can be tested instead of a bare `this`.
  engine::Ref<dv_13> self(*this);
  engine::Ref<engine::GameObject> mine(copy);
  events.onCollisionEnter = [self, mine](const engine::Collision& c) {
    dv_13* owner = self.get();
    // Only the newest copy counts, and only its first hit by the hand: a second blow during the
    // wait finds `waiting_` set, and an older copy still lying about is no longer `current_`.
    if (!owner || owner->waiting_ || owner->current_.get() != mine.get() || !level_scripts::IsHand(c.collider)) return;
    owner->waiting_ = true;
    // The Ref is passed as an argument, not captured: the lambda object is gone once this
    // statement ends, while a coroutine's parameters are kept in its own frame until it finishes.
    owner->StartCoroutine([](engine::Ref<dv_13> who) -> engine::Routine {
      co_yield engine::WaitForSeconds{kRespawnSeconds};
      if (dv_13* d = who.get()) d->Spawn();
    }(self));
  };
}
