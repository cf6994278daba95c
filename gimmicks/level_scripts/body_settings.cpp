/*
 * Gives objects small, independent behaviours: physics settings applied once at start, releases of
 * a held body, and reactions to blows, a kill or a pointer release. Where Reflect adds a check,
 * Start reports what it finds; some components then stop or keep the result in ready_, others go
 * on with the entries that are usable. PhysicsIgnore changes the shared physics world and SlowTime
 * the shared time scale, so their effects reach beyond their own object.
 */
#include "gimmicks/level_scripts/body_settings.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "gimmicks/level_scripts/contact.h"

void PhysicsIgnore::Reflect(engine::TypeBuilder<PhysicsIgnore>& t) {
  t.Field("_ignores", &PhysicsIgnore::_ignores).Check([](const PhysicsIgnore& p, std::vector<engine::FieldProblem>& out) {
    engine::RequireEntries(p._ignores, "_ignores", out);
  });
}

void PhysicsIgnore::Start() {
  engine::ReportFieldProblems(*this);  // an empty entry leaves the others' pairs ignored
  engine::PhysicsWorld* world = scene().GetSystem<engine::PhysicsWorld>();
  if (!world) return;
  std::vector<std::vector<engine::Collider*>> groups;
  for (const auto& ref : _ignores)
    if (engine::GameObject* o = ref.get()) groups.push_back(o->GetComponentsInChildren<engine::Collider>(true));
  // A group is also matched with itself, so colliders within one entry ignore each other too.
  // Entries with 2 and 3 colliders give 5 x 5 - 5 = 20 calls for 10 pairs, each pair in both
  // orders. Colliders added later are not covered.
  for (const auto& a : groups)
    for (const auto& b : groups)
      for (engine::Collider* ca : a)
        for (engine::Collider* cb : b)
          if (ca != cb) world->IgnoreCollision(*ca, *cb);
}

void ConstraintsUnlocker::Reflect(engine::TypeBuilder<ConstraintsUnlocker>& t) {
  t.Method("UnlockConstraints", &ConstraintsUnlocker::UnlockConstraints)
      .Check([](const ConstraintsUnlocker& c, std::vector<engine::FieldProblem>& out) {
        if (!c.GetComponent<engine::Rigidbody>()) out.push_back({"(object)", "has no Rigidbody"});
      });
}

void ConstraintsUnlocker::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void ConstraintsUnlocker::UnlockConstraints() {
  if (!ready_) return;
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->setConstraints(engine::RigidbodyConstraints::None);
    // A sleeping body is not simulated, so without this it could hang in place after its
    // constraints are gone.
    body->WakeUp();
  }
}

void RigidbodySettings::Reflect(engine::TypeBuilder<RigidbodySettings>& t) {
  t.Field("solverIterations", &RigidbodySettings::solverIterations)
      .Field("solverVelocityIterations", &RigidbodySettings::solverVelocityIterations)
      .Field("com", &RigidbodySettings::com)
      .Check([](const RigidbodySettings& r, std::vector<engine::FieldProblem>& out) {
        if (!r.GetComponent<engine::Rigidbody>()) out.push_back({"(object)", "has no Rigidbody"});
        if (r.solverIterations < 1) out.push_back({"solverIterations", "must be at least 1"});
        if (r.solverVelocityIterations < 1) out.push_back({"solverVelocityIterations", "must be at least 1"});
      });
}

void RigidbodySettings::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  auto* body = GetComponent<engine::Rigidbody>();
  body->setSolverIterations(solverIterations);
  body->setSolverVelocityIterations(solverVelocityIterations);
  // com is an offset, not a position: a centre of (0, 0.5, 0) with com (0, -0.2, 0) becomes (0,
  // 0.3, 0).
  body->setCenterOfMass(body->centerOfMass() + com);
}

void UnkinematicTrigger::Reflect(engine::TypeBuilder<UnkinematicTrigger>&) {}

void UnkinematicTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!level_scripts::IsHand(other)) return;
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->setIsKinematic(false);
    body->WakeUp();
  }
}

// ---- ragdoll colliders held off ----

void DoNotUseRagdollCollider::Reflect(engine::TypeBuilder<DoNotUseRagdollCollider>& t) {
  t.Field("ragdollParts", &DoNotUseRagdollCollider::ragdollParts)
      .Method("OnKill", &DoNotUseRagdollCollider::OnKill)
      .Check([](const DoNotUseRagdollCollider& d, std::vector<engine::FieldProblem>& out) {
        for (std::size_t i = 0; i < d.ragdollParts.size(); ++i)
          engine::RequireRef<engine::Collider>(d.ragdollParts[i], "ragdollParts[" + std::to_string(i) + "]", out);
      });
}

void DoNotUseRagdollCollider::Start() {
  engine::ReportFieldProblems(*this);
  // The lambda captures nothing and gets its handle as a parameter, which is copied into the
  // coroutine frame; captures would die with the temporary lambda while the routine waits. The
  // handle reads empty if the component is gone by then.
  StartCoroutine([](engine::Ref<DoNotUseRagdollCollider> self) -> engine::Routine {
    co_yield engine::WaitForSeconds{kHoldOffSeconds};
    if (DoNotUseRagdollCollider* d = self.get(); d && !d->killed_) d->SetParts(false);
  }(engine::Ref<DoNotUseRagdollCollider>(*this)));
}

void DoNotUseRagdollCollider::OnKill() {
  // Remembers a kill during the hold-off, so that the waiting routine does not turn the colliders
  // off again afterwards.
  killed_ = true;
  SetParts(true);
}

void DoNotUseRagdollCollider::SetParts(bool on) {
  for (const auto& ref : ragdollParts)
    if (auto* c = engine::As<engine::Collider>(ref)) c->setEnabled(on);
}

// ---- clock ----

void Clock::Reflect(engine::TypeBuilder<Clock>& t) { t.Field("deadPower", &Clock::deadPower); }

void Clock::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->layer() == Enemy::kPlayerLayer) return;
  // A hit at exactly deadPower does not count: with 5, a speed of 5 leaves the sound playing and
  // 5.1 stops it.
  if (engine::Vec3::Magnitude(collision.relativeVelocity) <= static_cast<float>(deadPower)) return;
  if (auto* sound = GetComponent<engine::AudioSource>()) sound->Stop();
}

// ---- blood ----

void blood::Reflect(engine::TypeBuilder<blood>& t) {
  t.Field("_enemy", &blood::_enemy)
      .Field("_particleSystem", &blood::_particleSystem)
      .Check([](const blood& b, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(b._enemy, "_enemy", out);
        engine::RequireRef<engine::ParticleSystem>(b._particleSystem, "_particleSystem", out);
      });
}

void blood::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void blood::Update() {
  if (!ready_) return;
  const Enemy* e = engine::As<Enemy>(_enemy);
  auto* ps = engine::As<engine::ParticleSystem>(_particleSystem);
  // No flag marks the effect as done, so a system that runs out is played again while killed stays
  // true.
  if (e && ps && e->killed && !ps->isPlaying()) ps->Play();
}

// ---- slow motion ----

void SlowTime::Reflect(engine::TypeBuilder<SlowTime>& t) { t.Field("_interval", &SlowTime::_interval); }

namespace {

// The primary pointer's release this frame, wherever it lands (over a button too).
bool Released(engine::Scene& scene) {
  const engine::Input* input = scene.GetSystem<engine::Input>();
  return input && input->GetPointerUp(0);
}

}  // namespace

void SlowTime::Update() {
  if (Released(scene())) _interval = 1;
  engine::Time& clock = time();
  if (_interval > 0) {
    clock.setTimeScale(kSlowScale);
    slowing_ = true;
    // Falls from 1 to 0 in 0.2 seconds of deltaTime, about ten frames at 0.02; a release before
    // then starts it over at 1.
    _interval -= 5 * clock.deltaTime();
  } else if (slowing_) {
    // Reached once, in the frame after the interval runs out; from then on slowing_ is false and
    // the time scale is left to others.
    _interval = 0;
    clock.setTimeScale(1);
    slowing_ = false;
  }
}

void SlowTime::OnDisable() {
  // Leaving the level in slow motion must not leave the next one slow.
  if (slowing_) time().setTimeScale(1);
  // _interval keeps what is left of it, so enabling the component again resumes the slow motion.
  slowing_ = false;
}
