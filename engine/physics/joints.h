// Joints: constraints between the rigid body on the joint's object and a connected body (or the
// world when none is set).
//
// The joint's frame is taken from the current poses when it is created in the world: `anchor` and
// the axes are in the object's local space; the connected anchor is the same world point unless
// `autoConfigureConnectedAnchor` is off, when `connectedAnchor` (in the connected body's local
// space) is used. A joint whose load exceeds breakForce or breakTorque breaks: it is destroyed and
// JointBreakListener components on its object hear of it. A joint also goes when either body is
// destroyed. The two connected bodies do not collide with each other unless `enableCollision`.
// Bullet knows one breaking threshold per joint: the smaller of breakForce and breakTorque applies.
#pragma once

#include <cfloat>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/fwd.h"

namespace engine {

// A break force or torque that never breaks.
inline constexpr float kUnbreakable = FLT_MAX;

class Joint : public Component {
 public:
  ~Joint() override;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void setConnectedBody(Rigidbody* body);
  Vector3 anchor() const { return anchor_; }
  void setAnchor(const Vector3& a);
  Vector3 axis() const { return axis_; }
  void setAxis(const Vector3& a);
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void setAutoConfigureConnectedAnchor(bool value);
  Vector3 connectedAnchor() const { return connectedAnchor_; }
  void setConnectedAnchor(const Vector3& a);
  float breakForce() const { return breakForce_; }
  void setBreakForce(float value);
  float breakTorque() const { return breakTorque_; }
  void setBreakTorque(float value);
  bool enableCollision() const { return enableCollision_; }
  void setEnableCollision(bool value);

  // True while the constraint exists in a world (both bodies are simulated).
  bool isConnected() const;

  physics_detail::JointEntry* entry() const { return entry_; }

 protected:
  Joint() = default;
  void OnEnable() override;
  void OnDisable() override;
  // Settings changed: rebuild the constraint from the current poses.
  void Changed();

  template <class T>
  static void ReflectJoint(TypeBuilder<T>& t) {
    t.Field("connectedBody", &Joint::connectedBody_)
        .Field("anchor", &Joint::anchor_)
        .Field("axis", &Joint::axis_)
        .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor_)
        .Field("connectedAnchor", &Joint::connectedAnchor_)
        .Field("breakForce", &Joint::breakForce_)
        .Field("breakTorque", &Joint::breakTorque_)
        .Field("enableCollision", &Joint::enableCollision_);
  }

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;

  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0, 0, 0};
  Vector3 axis_{1, 0, 0};
  bool autoConfigureConnectedAnchor_ = true;
  Vector3 connectedAnchor_{0, 0, 0};
  float breakForce_ = kUnbreakable;
  float breakTorque_ = kUnbreakable;
  bool enableCollision_ = false;
  physics_detail::JointEntry* entry_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

// Holds the two bodies in their relative pose.
class FixedJoint final : public Joint {
 public:
  static void Reflect(TypeBuilder<FixedJoint>& t);
};

struct JointLimits {
  float min = 0;  // degrees
  float max = 0;
  static void Reflect(TypeBuilder<JointLimits>& t);
};

struct JointMotor {
  float targetVelocity = 0;  // degrees per second
  float force = 0;           // maximum torque
  static void Reflect(TypeBuilder<JointMotor>& t);
};

// Turns about `axis` through `anchor`, optionally limited and driven.
class HingeJoint final : public Joint {
 public:
  bool useLimits() const { return useLimits_; }
  void setUseLimits(bool value);
  JointLimits limits() const { return limits_; }
  void setLimits(const JointLimits& l);
  bool useMotor() const { return useMotor_; }
  void setUseMotor(bool value);
  JointMotor motor() const { return motor_; }
  void setMotor(const JointMotor& m);
  // Current angle about the axis, degrees; 0 while not connected.
  float angle() const;
  static void Reflect(TypeBuilder<HingeJoint>& t);

 private:
  friend struct physics_detail::WorldImpl;
  bool useLimits_ = false;
  JointLimits limits_;
  bool useMotor_ = false;
  JointMotor motor_;
};

// A ball joint for ragdolls: twist about `axis` between lowTwistLimit and highTwistLimit, swing
// about `swingAxis` up to ±swing1Limit and about the third axis up to ±swing2Limit (degrees).
class CharacterJoint final : public Joint {
 public:
  Vector3 swingAxis() const { return swingAxis_; }
  void setSwingAxis(const Vector3& a);
  float lowTwistLimit() const { return lowTwistLimit_; }
  float highTwistLimit() const { return highTwistLimit_; }
  void setTwistLimits(float low, float high);
  float swing1Limit() const { return swing1Limit_; }
  float swing2Limit() const { return swing2Limit_; }
  void setSwingLimits(float swing1, float swing2);
  static void Reflect(TypeBuilder<CharacterJoint>& t);

 private:
  friend struct physics_detail::WorldImpl;
  Vector3 swingAxis_{0, 1, 0};
  float lowTwistLimit_ = -20;
  float highTwistLimit_ = 70;
  float swing1Limit_ = 40;
  float swing2Limit_ = 40;
};

}  // namespace engine
