/*
 * Connects the Rigidbody component to a Bullet body, which exists while entry_ is set. OnEnable
 * has the world add the body and OnDisable has it removed; in between, property setters store the
 * value and then pass the change on through the world's impl. Without an entry, velocities are
 * held in the pending fields and forces are dropped. Bullet places a body's origin at its centre
 * of mass, so positions are converted by the entry's com offset. Kinematic bodies ignore forces
 * and velocities and are driven by move targets instead.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/physics_world.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {
// Guards the setters and force methods: a NaN or infinity passed to Bullet would spread through
// the body's state. It logs the member's name and object path, and the caller then returns without
// changing anything.
bool CheckFinite(float v, const char* what, const Rigidbody& rb) {
  if (std::isfinite(v)) return true;
  Debug::LogError(std::string("Rigidbody.") + what + ": not a finite number on '" + rb.transform().GetPath() + "'");
  return false;
}
bool CheckFinite(const Vector3& v, const char* what, const Rigidbody& rb) {
  if (Vec3::IsFinite(v)) return true;
  Debug::LogError(std::string("Rigidbody.") + what + ": not a finite vector on '" + rb.transform().GetPath() + "'");
  return false;
}

// Inertia tensor in world space (frozen axes included, so accelerations stay exact on free ones).
btMatrix3x3 WorldInertia(const btRigidBody& body) {
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  const btVector3 local = body.getLocalInertia();
  btMatrix3x3 diag;
  diag.setValue(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
  // Rotates the diagonal body-space inertia into world axes. For inertia (1, 2, 3) and a quarter
  // turn about z, the x and y values swap, giving (2, 1, 3) on the diagonal.
  return r * diag * r.transpose();
}
}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

// The two velocity names are bound to the pending fields, not to the velocity of a live body.
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("constraints", &Rigidbody::constraints_)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_)
      .Field("solverIterations", &Rigidbody::solverIterations_)
      .Field("solverVelocityIterations", &Rigidbody::solverVelocityIterations_)
      .Field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass_)
      .Field("centerOfMass", &Rigidbody::centerOfMass_)
      .Field("velocity", &Rigidbody::pendingVelocity_)
      .Field("angularVelocity", &Rigidbody::pendingAngularVelocity_)
      .Method("WakeUp", &Rigidbody::WakeUp)
      .Method("Sleep", &Rigidbody::Sleep)
      .Method("ResetCenterOfMass", &Rigidbody::ResetCenterOfMass);
}

void Rigidbody::OnEnable() {
  // Reflection writes mass_ directly and so bypasses the check in setMass; a bad value is replaced
  // here before the body is made.
  if (!(mass_ > 0) || !std::isfinite(mass_)) {
    Debug::LogError("Rigidbody.mass: must be a positive number on '" + transform().GetPath() + "'; using 1");
    mass_ = 1;
  }
  PhysicsWorld& world = Physics::Of(*this);
  // The check on entry_ keeps a second body from being added for the same component.
  if (!entry_) world.impl().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->impl().RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  // Uses Find and accepts null, as the scene may have no physics world at this point.
  if (PhysicsWorld* w = Physics::Find(scene())) w->impl().BodyDestroyed(*this);
}

void Rigidbody::setMass(float mass) {
  // A bad value keeps the old mass, unlike in OnEnable, which falls back to 1.
  if (!(mass > 0) || !std::isfinite(mass)) {
    Debug::LogError("Rigidbody.mass: must be a positive number on '" + transform().GetPath() + "'");
    return;
  }
  mass_ = mass;
  if (entry_) world_->impl().RebuildBody(*entry_);
}

void Rigidbody::setDrag(float drag) {
  if (!CheckFinite(drag, "drag", *this)) return;
  drag_ = std::max(drag, 0.0f);
  // Damping is worked out for the length of the fixed step, which is why the step is passed along.
  if (entry_) world_->impl().ApplyDamping(*entry_, scene().time().fixedDeltaTime());
}

void Rigidbody::setAngularDrag(float drag) {
  if (!CheckFinite(drag, "angularDrag", *this)) return;
  angularDrag_ = std::max(drag, 0.0f);
  if (entry_) world_->impl().ApplyDamping(*entry_, scene().time().fixedDeltaTime());
}

void Rigidbody::setUseGravity(bool value) {
  useGravity_ = value;
  if (entry_) {
    world_->impl().ApplyBodySettings(*entry_);
    // Bullet does not move sleeping bodies, so without waking it the body would ignore the change.
    WakeUp();
  }
}

void Rigidbody::setIsKinematic(bool value) {
  // Setting the same value again must not rebuild the body or clear its pending moves.
  if (isKinematic_ == value) return;
  isKinematic_ = value;
  if (entry_) {
    // Drops targets left by MovePosition and MoveRotation, so that none is carried over into the
    // new mode.
    entry_->hasMovePosition = entry_->hasMoveRotation = false;
    if (value) {
      entry_->body->setLinearVelocity(btVector3(0, 0, 0));
      entry_->body->setAngularVelocity(btVector3(0, 0, 0));
    }
    world_->impl().RebuildBody(*entry_);
  }
}

void Rigidbody::setConstraints(RigidbodyConstraints value) {
  // Bits outside the known flags are discarded.
  constraints_ = value & RigidbodyConstraints::FreezeAll;
  if (entry_) {
    world_->impl().ApplyBodySettings(*entry_);
    WakeUp();
  }
}

// Stores the limit without touching the current spin; setAngularVelocity reads it on its next
// call.
void Rigidbody::setMaxAngularVelocity(float value) {
  if (!CheckFinite(value, "maxAngularVelocity", *this)) return;
  maxAngularVelocity_ = std::max(value, 0.0f);
}

void Rigidbody::setSolverIterations(int value) {
  solverIterations_ = std::clamp(value, 1, 255);
  if (entry_) world_->impl().RecreateJointsOf(*entry_);
}

void Rigidbody::setSolverVelocityIterations(int value) { solverVelocityIterations_ = std::clamp(value, 1, 255); }

// A live body reports the centre in use, which can differ from the stored field while the centre
// is automatic.
Vector3 Rigidbody::centerOfMass() const { return entry_ ? entry_->com : centerOfMass_; }

void Rigidbody::setCenterOfMass(const Vector3& local) {
  if (!CheckFinite(local, "centerOfMass", *this)) return;
  // A centre set by hand must switch the automatic one off; ResetCenterOfMass switches it on again
  // and leaves the stored value alone.
  automaticCenterOfMass_ = false;
  centerOfMass_ = local;
  if (entry_) world_->impl().RebuildBody(*entry_);
}

void Rigidbody::ResetCenterOfMass() {
  automaticCenterOfMass_ = true;
  if (entry_) world_->impl().RebuildBody(*entry_);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (entry_) return FromBt(entry_->body->getWorldTransform().getOrigin());
  return transform().position() + transform().rotation() * centerOfMass_;
}

Vector3 Rigidbody::velocity() const { return entry_ ? FromBt(entry_->body->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::setVelocity(const Vector3& v) {
  if (!CheckFinite(v, "velocity", *this)) return;
  if (!entry_) {
    pendingVelocity_ = v;
    return;
  }
  if (isKinematic_) return;
  // The linear factor removes motion along frozen axes: (3, 4, 0) with factor (1, 0, 1) becomes
  // (3, 0, 0).
  entry_->body->setLinearVelocity(ToBt(v) * entry_->body->getLinearFactor());
  WakeUp();
}

Vector3 Rigidbody::angularVelocity() const {
  return entry_ ? FromBt(entry_->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
  if (!CheckFinite(w, "angularVelocity", *this)) return;
  Vector3 clamped = w;
  // Shortens the vector but keeps its axis: with a limit of 7, (0, 14, 0) becomes (0, 7, 0).
  if (Vec3::Magnitude(w) > maxAngularVelocity_) clamped = Vec3::Normalized(w) * maxAngularVelocity_;
  if (!entry_) {
    pendingAngularVelocity_ = clamped;
    return;
  }
  if (isKinematic_) return;
  entry_->body->setAngularVelocity(ToBt(clamped) * entry_->body->getAngularFactor());
  WakeUp();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  if (!entry_) return pendingVelocity_;
  const btRigidBody& b = *entry_->body;
  // Adds the share of the spin at the point's offset from the centre of mass. The offset is in
  // world axes, despite the name of Bullet's method.
  return FromBt(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getWorldTransform().getOrigin()));
}

Vector3 Rigidbody::position() const {
  if (!entry_) return transform().position();
  const btTransform& w = entry_->body->getWorldTransform();
  // Goes back from the centre of mass to the object's origin: with the centre at (0, 2, 0), com
  // (0, 0.5, 0) and no rotation, the position is (0, 1.5, 0).
  return FromBt(w.getOrigin()) - FromBt(w.getRotation()) * entry_->com;
}

Quaternion Rigidbody::rotation() const {
  return entry_ ? FromBt(entry_->body->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::setPosition(const Vector3& p) {
  if (!CheckFinite(p, "position", *this)) return;
  // The transform is written first because Teleport is given just the entry, not the new position.
  transform().setPosition(p);
  if (entry_) world_->impl().Teleport(*entry_);
}

void Rigidbody::setRotation(const Quaternion& q) {
  // Unlike a bad position, a bad rotation is dropped without a log entry.
  if (!Quat::IsFinite(q)) return;
  transform().setRotation(q);
  if (entry_) world_->impl().Teleport(*entry_);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!CheckFinite(force, "AddForce", *this) || !entry_ || isKinematic_) return;
  btRigidBody& b = *entry_->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Multiplying by mass cancels Bullet's division: for mass 4, an acceleration of 3 is applied
    // as a force of 12. VelocityChange does the same with an impulse.
    case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * mass_); break;
  }
  // Wakes the body, since a sleeping one would not respond to the force.
  b.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
  AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
  if (!CheckFinite(force, "AddForceAtPosition", *this) || !CheckFinite(worldPosition, "AddForceAtPosition", *this))
    return;
  if (!entry_ || isKinematic_) return;
  btRigidBody& b = *entry_->body;
  // Bullet wants the offset from the centre of mass. A force of (0, 5, 0) applied at offset (1, 0,
  // 0) also gives a torque of (0, 0, 5).
  const btVector3 rel = ToBt(worldPosition) - b.getWorldTransform().getOrigin();
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b.applyForce(f, rel); break;
    // Scaled by mass alone, so the linear change is independent of mass while the spin still
    // depends on the inertia.
    case ForceMode::Acceleration: b.applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: b.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(f * mass_, rel); break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!CheckFinite(torque, "AddTorque", *this) || !entry_ || isKinematic_) return;
  btRigidBody& b = *entry_->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    // Here the inertia tensor plays the part that mass plays in AddForce: with inertia 2 about y,
    // an acceleration of 3 about y needs a torque of 6.
    case ForceMode::Acceleration: b.applyTorque(WorldInertia(b) * t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.applyTorqueImpulse(WorldInertia(b) * t); break;
  }
  b.activate(true);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!CheckFinite(explosionForce, "AddExplosionForce", *this) || !CheckFinite(position, "AddExplosionForce", *this) ||
      !CheckFinite(radius, "AddExplosionForce", *this) || !CheckFinite(upwardsModifier, "AddExplosionForce", *this))
    return;
  if (!entry_ || isKinematic_) return;
  const Vector3 com = worldCenterOfMass();
  const float distance = Vec3::Distance(com, position);
  if (radius > 0 && distance > radius) return;
  // Linear falloff: at distance 2.5 with radius 10 the factor is 0.75, and at the radius it is 0.
  // A radius of zero or less means full strength at any distance.
  const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  // Lowers the centre for the direction only, tilting the push upwards. For a blast at the origin,
  // a body at (3, 0, 0) and a modifier of 4, the direction is (0.6, 0.8, 0); the falloff still
  // uses the real distance.
  const Vector3 centre = position - Vector3(0, upwardsModifier, 0);
  const Vector3 dir = Vec3::Normalized(com - centre);
  AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!CheckFinite(p, "MovePosition", *this)) return;
  if (!entry_ || !isKinematic_) {
    setPosition(p);
    return;
  }
  // For a kinematic body the target is only recorded, and a later call overwrites it. Other bodies
  // are teleported at once, above.
  entry_->hasMovePosition = true;
  entry_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!Quat::IsFinite(q)) return;
  if (!entry_ || !isKinematic_) {
    setRotation(q);
    return;
  }
  entry_->hasMoveRotation = true;
  entry_->moveRotation = Quat::Normalize(q);
}

// A component without a body is reported as not sleeping.
bool Rigidbody::IsSleeping() const { return entry_ && !entry_->body->isActive(); }

void Rigidbody::WakeUp() {
  if (entry_ && !isKinematic_) entry_->body->activate(true);
}

void Rigidbody::Sleep() {
  if (!entry_ || isKinematic_) return;
  // Velocities are cleared first, so the body does not resume its old motion when it wakes.
  entry_->body->setLinearVelocity(btVector3(0, 0, 0));
  entry_->body->setAngularVelocity(btVector3(0, 0, 0));
  entry_->body->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine
