// PhysicsWorld: the rigid-body simulation of one scene, on Bullet.
//
// A scene system: the scene calls OnPhysicsStep once per fixed step after FixedUpdate. A step
// pushes transform changes into the simulation (moved transforms teleport their bodies), advances
// Bullet by the fixed delta time, writes the poses of moving bodies back into their transforms,
// and then delivers contact and trigger callbacks (collision.h). Nothing is delivered from inside
// Bullet. Rigidbody, Collider and Joint components join the world of their scene when enabled.
//
// Reach it through the scene: Physics::Of(scene) (there is no global world).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_system.h"
#include "engine/math/math.h"
#include "engine/physics/fwd.h"

namespace engine {

class Scene;
class Component;
class Transform;

enum class QueryTriggerInteraction {
  UseGlobal,  // the world's queriesHitTriggers
  Ignore,
  Collide,
};

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // empty for a static collider
  // The rigid body's transform when there is one, else the collider's; null when gone.
  Transform* transform() const;
};

// Layer masks of the queries.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer but "Ignore Raycast" (2).
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PhysicsWorld final : public SceneSystem {
 public:
  // Starts from the project's physics settings (PhysicsSettings::ProjectDefaults) and takes in the
  // components of the scene that are already enabled.
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Scene& scene() const { return scene_; }

  Vector3 gravity() const;
  void setGravity(const Vector3& g);
  // Settings of the whole world: gravity, layer matrix, query and solver defaults.
  void Apply(const PhysicsSettings& settings);

  // Layer collision matrix (symmetric). Changing it re-filters existing pairs.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Layers that `layer` collides with.
  std::uint32_t GetLayerCollisionMask(int layer) const;
  // Stops (or restarts) solid and trigger contact between two colliders.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  bool queriesHitTriggers() const;
  void setQueriesHitTriggers(bool value);
  // When on, every query first pushes pending transform changes (SyncTransforms).
  bool autoSyncTransforms() const;
  void setAutoSyncTransforms(bool value);
  // Contact solver iterations per step (the bodies' solverIterations raise it for their joints).
  int defaultSolverIterations() const;
  void setDefaultSolverIterations(int value);
  // Seconds a body (and everything touching it) must stay below the sleeping speeds before it
  // sleeps; 0 keeps bodies awake. A sleeping body costs nothing until something wakes it.
  float sleepTime() const;
  void setSleepTime(float seconds);

  // Queries. Directions need not be unit length (zero gives no hit). Hits are nearest first.
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
               std::uint32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
               std::uint32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // One hit per collider.
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                     std::uint32_t layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // As RaycastAll into the caller's buffer, without allocating: the nearest results.size() hits.
  int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                      float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Sweeps a sphere of `radius` from `origin`; distance is how far the sphere travelled, point is
  // where it touched.
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, in the order they entered the world.
  std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, std::uint32_t layerMask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                            std::uint32_t layerMask = kAllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Pushes transform changes made since the last step into the simulation now.
  void SyncTransforms();
  // One step of `dt` seconds with its callbacks; the frame loop does this through OnPhysicsStep.
  void Simulate(float dt);
  void OnPhysicsStep() override;

  std::size_t bodyCount() const;
  std::size_t colliderCount() const;
  std::size_t jointCount() const;  // joints whose constraint exists

  physics_detail::WorldImpl& impl() { return *impl_; }

 private:
  Scene& scene_;
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

// The way to a scene's world.
struct Physics {
  // The scene's world; one is added when the scene has none yet.
  static PhysicsWorld& Of(Scene& scene);
  static PhysicsWorld& Of(const Component& component);
  // Null when the scene has no world.
  static PhysicsWorld* Find(const Scene& scene);
};

}  // namespace engine
