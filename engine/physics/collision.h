// Contact and trigger records and the listener interfaces that receive them.
//
// The physics world gathers contacts after each Bullet step and then delivers them, still inside
// the scene's physics step, to every listener component on the collider's object and then on its
// rigid body's object (when that is another object). Pairs are delivered in a stable order (by the
// order in which the colliders entered the world), the lower side first. As in the common engines,
// components receive these callbacks on objects active in the hierarchy even while the component
// itself is disabled. An exception thrown by a callback is logged with its place and the next
// callback runs.
#pragma once

#include <cstddef>
#include <span>

#include "engine/math/math.h"
#include "engine/physics/fwd.h"

namespace engine {

class GameObject;
class Transform;

struct ContactPoint {
  Vector3 point{0, 0, 0};
  // Unit normal pointing from the other collider towards this one.
  Vector3 normal{0, 0, 0};
  // Negative when the shapes overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// One contact pair as seen from one side. Valid only during the callback.
class Collision {
 public:
  // The other side; collider, rigidbody and gameObject are null once the other was destroyed.
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // null for a static collider
  GameObject* gameObject = nullptr;
  // The collider of the receiving side.
  Collider* thisCollider = nullptr;
  // The other's linear velocity minus this side's, both taken before the step that produced the
  // contact (so a ball falling onto the ground sees an upward relative velocity).
  Vector3 relativeVelocity{0, 0, 0};
  // Total normal impulse the solver applied to this side in the step.
  Vector3 impulse{0, 0, 0};
  // Contact points of this step; empty in exit callbacks.
  std::span<const ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
  // The other's rigid body transform when it has one, else its collider's; null when destroyed.
  Transform* transform() const;
};

// Mixed into components (next to engine::Component) that want solid contact callbacks.
class CollisionListener {
 public:
  virtual ~CollisionListener() = default;
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
};

// Mixed into components that want trigger callbacks. `other` is never null on enter and stay;
// on exit it is null when the other collider was destroyed.
class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void OnTriggerEnter(Collider* other) { (void)other; }
  virtual void OnTriggerStay(Collider* other) { (void)other; }
  virtual void OnTriggerExit(Collider* other) { (void)other; }
};

// Mixed into components that want to hear that a joint on their object broke under load.
class JointBreakListener {
 public:
  virtual ~JointBreakListener() = default;
  virtual void OnJointBreak(float breakForce) = 0;
};

}  // namespace engine
