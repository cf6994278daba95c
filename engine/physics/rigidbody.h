// Rigidbody: puts an object under the physics world's control.
//
// Colliders on the object and on its descendants (down to the next rigid body) form the body's
// shape. While the body is dynamic, the world writes its pose into the transform after every step;
// moving the transform from outside teleports the body (velocities kept). A kinematic body is moved
// only by its transform or by MovePosition / MoveRotation, which sweep it to the target during the
// next step so that it pushes dynamic bodies on its way.
//
// Settings may be changed at any time; they apply at once when the body is in a world.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/fwd.h"

namespace engine {

enum class ForceMode {
  Force,           // newtons, over the step: dv = F / m * dt
  Acceleration,    // m/s², over the step, mass ignored
  Impulse,         // N·s, at once: dv = J / m
  VelocityChange,  // m/s, at once, mass ignored
};

// Axes locked in world space; values as in the common engines.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints value, RigidbodyConstraints flags) {
  return (static_cast<std::uint32_t>(value) & static_cast<std::uint32_t>(flags)) != 0;
}

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float mass);  // refused (logged) unless finite and > 0
  float drag() const { return drag_; }
  void setDrag(float drag);  // linear damping per second, >= 0
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool value);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool value);
  RigidbodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints value);
  float maxAngularVelocity() const { return maxAngularVelocity_; }  // rad/s
  void setMaxAngularVelocity(float value);
  // Raises the solver iterations of the body's joints above the world's default. Bullet has no
  // separate velocity pass: solverVelocityIterations is kept for content only.
  int solverIterations() const { return solverIterations_; }
  void setSolverIterations(int value);
  int solverVelocityIterations() const { return solverVelocityIterations_; }
  void setSolverVelocityIterations(int value);

  // Centre of mass in the object's local axes, metres from its origin (scale not applied). Computed
  // from the colliders (volume-weighted) until set.
  Vector3 centerOfMass() const;
  void setCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;

  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // rad/s, world space
  void setAngularVelocity(const Vector3& w);
  // Velocity of the body at a world point.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // World pose of the body (its object's origin). Setting teleports the body and its transform.
  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `position`, falling off linearly to zero at `radius` (full strength at any
  // distance when radius is 0), along the line from the centre (lowered by upwardsModifier, which
  // lifts the push) to the body's centre of mass. Bodies beyond the radius are not touched.
  void AddExplosionForce(float explosionForce, const Vector3& position, float radius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  // Kinematic bodies sweep to the target during the next step (pushing what is in the way);
  // dynamic bodies are placed there at once.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  // The world's entry while the body is simulated; null otherwise.
  physics_detail::BodyEntry* entry() const { return entry_; }

  static void Reflect(TypeBuilder<Rigidbody>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float maxAngularVelocity_ = 7;
  int solverIterations_ = 6;
  int solverVelocityIterations_ = 1;
  bool automaticCenterOfMass_ = true;
  Vector3 centerOfMass_{0, 0, 0};
  // Velocities given while the body is outside a world; applied when it enters one.
  Vector3 pendingVelocity_{0, 0, 0};
  Vector3 pendingAngularVelocity_{0, 0, 0};

  physics_detail::BodyEntry* entry_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
