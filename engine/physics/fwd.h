// Names of the physics module's types, for headers that only pass them around.
#pragma once

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Collider;
class BoxCollider;
class SphereCollider;
class CapsuleCollider;
class MeshCollider;
class Joint;
class FixedJoint;
class HingeJoint;
class CharacterJoint;
class Collision;
struct ContactPoint;
struct RaycastHit;
struct PhysicsSettings;
class CollisionListener;
class TriggerListener;
class HumanoidRagdoll;

namespace physics_detail {
struct WorldImpl;
struct BodyEntry;
struct ColliderEntry;
struct JointEntry;
}  // namespace physics_detail

}  // namespace engine
