/*
 * Holds the joint components' settings and passes changes to them on to the physics world.
 * Enabling a joint registers it there, which gives it an entry, and disabling removes that entry.
 * A setter checks or clamps its value, stores it and calls Changed, which rebuilds the constraint
 * when the joint has an entry; without one, the value waits until the joint is registered. The
 * angle query goes the other way and reads the live constraint.
 */
#include "engine/physics/joints.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/detail/finite.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using physics_detail::Finite;

Joint::~Joint() = default;

void Joint::OnEnable() {
  // Fetching the world may create it, and a new world registers the enabled joints it finds, so
  // entry_ is tested after this call; testing earlier could register the joint twice.
  PhysicsWorld& world = Physics::Of(*this);
  if (!entry_) world.impl().AddJoint(*this);
}

// The world clears world_ when it is destroyed, so a joint that outlives it does nothing here.
void Joint::OnDisable() {
  if (world_) world_->impl().RemoveJoint(*this);
}

// The rebuild takes the poses of this moment as the joint's new rest frame, so changing a setting
// while the bodies are out of line keeps them so.
void Joint::Changed() {
  if (entry_) world_->impl().RebuildJoint(*entry_);
}

bool Joint::isConnected() const { return entry_ && entry_->constraint; }

void Joint::setConnectedBody(Rigidbody* body) {
  connectedBody_ = Ref<Rigidbody>(body);
  Changed();
}
void Joint::setAnchor(const Vector3& a) {
  if (!Finite(a, "Joint.anchor", *this)) return;
  anchor_ = a;
  Changed();
}
void Joint::setAxis(const Vector3& a) {
  if (!Finite(a, "Joint.axis", *this)) return;
  axis_ = a;
  Changed();
}
void Joint::setAutoConfigureConnectedAnchor(bool value) {
  autoConfigureConnectedAnchor_ = value;
  Changed();
}
void Joint::setConnectedAnchor(const Vector3& a) {
  if (!Finite(a, "Joint.connectedAnchor", *this)) return;
  connectedAnchor_ = a;
  Changed();
}
void Joint::setBreakForce(float value) {
  // Infinity is accepted and becomes kUnbreakable, and a negative value becomes 0. NaN would slip
  // through both comparisons, so it is dropped first.
  if (std::isnan(value)) return;
  breakForce_ = value < 0 ? 0 : std::min(value, kUnbreakable);
  Changed();
}
void Joint::setBreakTorque(float value) {
  if (std::isnan(value)) return;
  breakTorque_ = value < 0 ? 0 : std::min(value, kUnbreakable);
  Changed();
}
void Joint::setEnableCollision(bool value) {
  enableCollision_ = value;
  Changed();
}

void FixedJoint::Reflect(TypeBuilder<FixedJoint>& t) { ReflectJoint(t); }

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  ReflectJoint(t);
  t.Field("useLimits", &HingeJoint::useLimits_)
      .Field("limits", &HingeJoint::limits_)
      .Field("useMotor", &HingeJoint::useMotor_)
      .Field("motor", &HingeJoint::motor_);
}
void HingeJoint::setUseLimits(bool value) {
  useLimits_ = value;
  Changed();
}
void HingeJoint::setLimits(const JointLimits& l) {
  if (!Finite(l.min, "HingeJoint.limits", *this) || !Finite(l.max, "HingeJoint.limits", *this)) return;
  limits_ = l;
  Changed();
}
void HingeJoint::setUseMotor(bool value) {
  useMotor_ = value;
  Changed();
}
void HingeJoint::setMotor(const JointMotor& m) {
  if (!Finite(m.targetVelocity, "HingeJoint.motor", *this) || !Finite(m.force, "HingeJoint.motor", *this)) return;
  motor_ = m;
  Changed();
}
float HingeJoint::angle() const {
  if (!isConnected()) return 0;
  // The cast holds because a HingeJoint's constraint is built as a btHingeConstraint.
  auto* hinge = static_cast<btHingeConstraint*>(entry()->constraint.get());
  return hinge->getHingeAngle() * Mathf::Rad2Deg;
}

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& t) {
  ReflectJoint(t);
  t.Field("swingAxis", &CharacterJoint::swingAxis_)
      .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit_)
      .Field("highTwistLimit", &CharacterJoint::highTwistLimit_)
      .Field("swing1Limit", &CharacterJoint::swing1Limit_)
      .Field("swing2Limit", &CharacterJoint::swing2Limit_);
}
void CharacterJoint::setSwingAxis(const Vector3& a) {
  if (!Finite(a, "CharacterJoint.swingAxis", *this)) return;
  swingAxis_ = a;
  Changed();
}
void CharacterJoint::setTwistLimits(float low, float high) {
  if (!Finite(low, "CharacterJoint.lowTwistLimit", *this) || !Finite(high, "CharacterJoint.highTwistLimit", *this))
    return;
  // The two limits may come in either order: (50, -30) is stored as low -30 and high 50. The clamp
  // keeps both short of ±180°, where an angle wraps.
  lowTwistLimit_ = std::clamp(std::min(low, high), -177.0f, 177.0f);
  highTwistLimit_ = std::clamp(std::max(low, high), -177.0f, 177.0f);
  Changed();
}
void CharacterJoint::setSwingLimits(float swing1, float swing2) {
  if (!Finite(swing1, "CharacterJoint.swing1Limit", *this) || !Finite(swing2, "CharacterJoint.swing2Limit", *this))
    return;
  // The middle axis of the Euler decomposition must stay inside ±90°.
  swing1Limit_ = std::clamp(std::abs(swing1), 0.0f, 85.0f);
  // The sign is dropped because the limit is used on both sides: -30 allows a swing from -30° to
  // 30°.
  swing2Limit_ = std::clamp(std::abs(swing2), 0.0f, 177.0f);
  Changed();
}

void JointLimits::Reflect(TypeBuilder<JointLimits>& t) { t.Field("min", &JointLimits::min).Field("max", &JointLimits::max); }

void JointMotor::Reflect(TypeBuilder<JointMotor>& t) {
  t.Field("targetVelocity", &JointMotor::targetVelocity).Field("force", &JointMotor::force);
}

}  // namespace engine
