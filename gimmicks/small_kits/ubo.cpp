/*
 * Drives small level props: rotators, a dying insect, a released body, reactions to an enemy's
 * death and a moving floor. Several components let a reference stay unset and then use their own
 * object's component, a rule shared by OrOwn and its check RequireOrOwn. The death watchers poll
 * the enemy's killed flag each frame and latch isDead, so they act once. In the car's case that
 * act is GimicEvents::ObjAddForce, which raises isForce, and GimicEvents::FixedUpdate then applies
 * the push.
 */
#include "gimmicks/small_kits/ubo.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "gimmicks/machines/belt.h"
#include "game/level/level.h"

namespace Ubo {

namespace {

// The referenced component, or the first of its type on the owner's own object.
template <class T>
T* OrOwn(const engine::Ref<engine::Object>& ref, const engine::Component& owner) {
  // Only an unset reference falls back to the owner. One set to another type does not, so callers
  // test the result for null.
  return ref ? engine::As<T>(ref) : owner.GetComponent<T>();
}

// Looks in the same places as OrOwn, so an unset field is a problem only when the owner's object
// has no such component.
template <class T>
void RequireOrOwn(const engine::Component& owner, const engine::Ref<engine::Object>& ref, const char* field,
                  std::vector<engine::FieldProblem>& out) {
  if (ref) engine::RequireRef<T>(ref, field, out);
  else if (!owner.GetComponent<T>()) out.push_back({field, "is not set, and its object has none"});
}

}  // namespace

// ---- rotator ----

void RotateController::Reflect(engine::TypeBuilder<RotateController>& t) {
  t.Field("rotateX", &RotateController::rotateX)
      .Field("rotateY", &RotateController::rotateY)
      .Field("rotateZ", &RotateController::rotateZ)
      .Field("rotRigidbody", &RotateController::rotRigidbody)
      .Field("isPysics", &RotateController::isPysics)
      .Check([](const RotateController& r, std::vector<engine::FieldProblem>& out) {
        // The body matters only in physics mode; otherwise the transform is turned and an unset
        // reference is fine.
        if (r.isPysics) RequireOrOwn<engine::Rigidbody>(r, r.rotRigidbody, "rotRigidbody", out);
      });
}

void RotateController::Start() {
  // Copied once, so changing rotateX, rotateY or rotateZ after Start does not alter the spin.
  rotVelocity = {rotateX, rotateY, rotateZ};
  // The result is not needed: FixedUpdate looks the body up itself and does nothing without one.
  if (isPysics) engine::ReportFieldProblems(*this);
}

void RotateController::FixedUpdate() {
  if (!isPysics) return;
  engine::Rigidbody* body = OrOwn<engine::Rigidbody>(rotRigidbody, *this);
  if (!body) return;
  // Degrees a second times the step: 90 over 0.02 s is 1.8 degrees. Multiplied on the right of the
  // body's rotation, the step turns about the body's own axes.
  deltaRotation = engine::Quat::Euler(rotVelocity * time().deltaTime());
  body->MoveRotation(body->rotation() * deltaRotation);
}

void RotateController::Update() {
  // The opposite test to FixedUpdate's, so the object is turned by one of the two and never by
  // both.
  if (!isPysics) transform().Rotate(rotVelocity * time().deltaTime());
}

// ---- cockroach ----

void GokiEvent::Reflect(engine::TypeBuilder<GokiEvent>& t) {
  t.Field("cockroachAnim", &GokiEvent::cockroachAnim)
      .Method("Death", &GokiEvent::Death)
      .Method("Lost", &GokiEvent::Lost)
      .Check([](const GokiEvent& g, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Animator>(g.cockroachAnim, "cockroachAnim", out);
      });
}

// Only starts the animation; the object stays in the scene until Lost is called.
void GokiEvent::Death() {
  if (auto* a = engine::As<engine::Animator>(cockroachAnim)) a->SetTrigger("dead");
}

// Takes the whole object, this component included, so nothing may follow that uses its members.
void GokiEvent::Lost() { scene().Destroy(gameObject()); }

// ---- bursting pile ----

void CocoSpread::Reflect(engine::TypeBuilder<CocoSpread>& t) {
  t.Field("rb", &CocoSpread::rb)
      .Method("Spread", &CocoSpread::Spread)
      .Check([](const CocoSpread& c, std::vector<engine::FieldProblem>& out) {
        RequireOrOwn<engine::Rigidbody>(c, c.rb, "rb", out);
      });
}

void CocoSpread::Spread() {
  if (auto* body = OrOwn<engine::Rigidbody>(rb, *this)) {
    body->setConstraints(engine::RigidbodyConstraints::None);
    // A sleeping body does not start to fall merely because its constraints are lifted, so it is
    // woken.
    body->WakeUp();
  }
}

// ---- appearances on a death ----

void EnemyDeadEvent::Reflect(engine::TypeBuilder<EnemyDeadEvent>& t) {
  t.Field("_enemy", &EnemyDeadEvent::_enemy)
      .Field("targetObj", &EnemyDeadEvent::targetObj)
      .Field("isDead", &EnemyDeadEvent::isDead)
      .Method("Appear", &EnemyDeadEvent::Appear)
      .Check([](const EnemyDeadEvent& e, std::vector<engine::FieldProblem>& out) {
        RequireOrOwn<Enemy>(e, e._enemy, "_enemy", out);
        engine::RequireRef<engine::GameObject>(e.targetObj, "targetObj", out);
      });
}

// The latch is set before Appear, so the target is switched on once and may be hidden again later.
// A loaded isDead of true keeps the watcher idle, though Appear can still be called by name.
void EnemyDeadEvent::Update() {
  if (isDead) return;
  const Enemy* enemy = OrOwn<Enemy>(_enemy, *this);
  if (!enemy || !enemy->killed) return;
  isDead = true;
  Appear();
}

void EnemyDeadEvent::Appear() {
  if (engine::GameObject* o = targetObj.get()) o->SetActive(true);
}

void GimicEvents::Reflect(engine::TypeBuilder<GimicEvents>& t) {
  t.Field("targetObj", &GimicEvents::targetObj)
      .Field("targetRB", &GimicEvents::targetRB)
      .Field("force", &GimicEvents::force)
      .Field("isForce", &GimicEvents::isForce)
      .Method("ObjAddForce", &GimicEvents::ObjAddForce)
      .Method("ObjAppear", &GimicEvents::ObjAppear)
      .Check([](const GimicEvents& g, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(g.targetObj, "targetObj", out);
        // The last argument lets the body stay unset, as Start can fill it from targetObj.
        engine::RequireRef<engine::Rigidbody>(g.targetRB, "targetRB", out, true);
      });
}

void GimicEvents::Start() {
  engine::ReportFieldProblems(*this);
  // A body set by hand wins. If targetObj has none either, the reference stays unset and the force
  // is applied to nothing.
  if (!targetRB && targetObj)
    if (auto* body = targetObj->GetComponent<engine::Rigidbody>()) targetRB = engine::Ref<engine::Object>(*body);
}

void GimicEvents::ObjAddForce() {
  isForce = true;
  if (auto* body = engine::As<engine::Rigidbody>(targetRB)) {
    // Leaves only movement along world x free, so of the force just its x part moves the body. The
    // set replaces whatever constraints were there before.
    body->setConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezePositionZ |
                         engine::RigidbodyConstraints::FreezeRotation);
    body->WakeUp();
  }
  engine::Debug::Log("hassinn");
}

void GimicEvents::ObjAppear() {
  if (engine::GameObject* o = targetObj.get()) o->SetActive(true);
}

// The force is added on every physics step while isForce is on, so speed builds up, and nothing in
// this class switches it off. If isForce is loaded as true, the push starts without ObjAddForce
// and its constraints.
void GimicEvents::FixedUpdate() {
  if (!isForce) return;
  if (auto* body = engine::As<engine::Rigidbody>(targetRB)) body->AddForce(force);
}

void EnemyDeadCarEvent::Reflect(engine::TypeBuilder<EnemyDeadCarEvent>& t) {
  t.Field("_enemy", &EnemyDeadCarEvent::_enemy)
      .Field("GE", &EnemyDeadCarEvent::GE)
      .Field("isDead", &EnemyDeadCarEvent::isDead)
      .Check([](const EnemyDeadCarEvent& e, std::vector<engine::FieldProblem>& out) {
        RequireOrOwn<Enemy>(e, e._enemy, "_enemy", out);
        engine::RequireRef<GimicEvents>(e.GE, "GE", out);
      });
}

void EnemyDeadCarEvent::Update() {
  if (isDead) return;
  const Enemy* enemy = OrOwn<Enemy>(_enemy, *this);
  if (!enemy || !enemy->killed) return;
  isDead = true;
  // Skipped when the push is already on, for instance when two watchers share one GimicEvents.
  // isDead is latched either way, so there is no second try.
  if (auto* events = engine::As<GimicEvents>(GE); events && !events->isForce) events->ObjAddForce();
}

// ---- conveyor floor ----

void FloorMove::Reflect(engine::TypeBuilder<FloorMove>& t) {
  t.Field("IsOn", &FloorMove::IsOn)
      .Field("TargetDriveSpeed", &FloorMove::TargetDriveSpeed)
      .Field("_forcePower", &FloorMove::_forcePower)
      .Field("DriveDirection", &FloorMove::DriveDirection);
}

void FloorMove::Start() {
  const float length = std::sqrt(engine::Vec3::Dot(DriveDirection, DriveDirection));
  // Scaled to length 1, so the length given in the level does not affect the push: (0,0,2) becomes
  // (0,0,1). A zero direction stays zero instead of being divided by zero.
  DriveDirection = length > 0 ? DriveDirection / length : engine::kVectorZero;
}

void FloorMove::FixedUpdate() {
  _currentSpeed = IsOn ? TargetDriveSpeed : 0;
  machines::PushRiders(_rigidbodies, DriveDirection, TargetDriveSpeed, _forcePower);
}

// Contacts starting and ending here keep the rider list that FixedUpdate hands to PushRiders.
void FloorMove::OnCollisionEnter(const engine::Collision& collision) { machines::AddRider(_rigidbodies, collision); }

void FloorMove::OnCollisionExit(const engine::Collision& collision) { machines::RemoveRider(_rigidbodies, collision); }

}  // namespace Ubo
