// Inside the physics module: the Bullet world and what the components' entries hold. Bullet types
// appear only here and in the module's .cpp files.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/fwd.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Contacts closer than this count as touching (Bullet keeps points a little apart too).
inline constexpr float kContactOffset = 0.01f;

// What a Bullet collision object stands for (its user index).
enum class ObjectKind : int { None = 0, Body = 1, OwnCollider = 2 };

struct BodyEntry;

// Remembers which GameObject components listen, so objects without listeners cost nothing.
struct ListenerCache {
  std::uint64_t version = ~std::uint64_t{0};  // the object's componentsVersion when filled
  bool collision = false;
  bool trigger = false;
};

struct ColliderEntry {
  WorldImpl* world = nullptr;
  Collider* collider = nullptr;
  const GameObject* gameObject = nullptr;  // the collider's, kept here so a step touches less
  const Transform* transform = nullptr;
  Ref<Collider> ref;
  std::uint64_t serial = 0;  // order of entering the world: the stable order of everything
  std::unique_ptr<btCollisionShape> shape;
  // Mesh storage (Bullet reads the arrays in place).
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  // Static colliders and triggers are objects of their own; solid colliders of a body are children
  // of the body's shape.
  std::unique_ptr<btCollisionObject> object;
  BodyEntry* body = nullptr;
  btTransform localInBody = btTransform::getIdentity();
  std::uint32_t syncedVersion = 0;
  Vector3 bakedScale{1, 1, 1};
  int layer = 0;
  bool trigger = false;
  float volume = 0;
  ListenerCache listeners;
  // Whether its object or its body's object listens, as of this step's sync: pairs nobody
  // listens to are tracked without their points.
  bool heardCollision = true, heardTrigger = true;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  const GameObject* gameObject = nullptr;  // the body's, kept here so a step touches less
  Transform* transform = nullptr;
  Ref<Rigidbody> ref;
  std::uint64_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderEntry*> solids;    // in the compound's child order
  std::vector<ColliderEntry*> triggers;  // own objects that follow the body
  Vector3 com{0, 0, 0};                  // object-local, unscaled
  std::uint32_t syncedVersion = 0;
  int depth = 0;
  bool direct = false;                   // the single solid's shape is the body's shape
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition{0, 0, 0};
  Quaternion moveRotation{1, 0, 0, 0};
  Vector3 preStepVelocity{0, 0, 0};
  std::uint32_t layerBits = 0;           // layers of its colliders
  std::uint32_t collideMask = 0;         // layers any of them collides with
  float dampingStep = -1;                // step the damping was computed for
  ListenerCache listeners;
};

struct JointEntry {
  Joint* joint = nullptr;
  Ref<Joint> ref;
  std::uint64_t serial = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;
  bool broken = false;  // broke under load: never rebuilt
};

// Broadphase filter: the layer matrix, ignore pairs and the pairing rules of collider.h.
struct PairFilter final : btOverlapFilterCallback {
  WorldImpl* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// One contact pair of a step (or a pair that ended), ordered a.serial < b.serial.
struct PairRecord {
  std::uint64_t serialA = 0, serialB = 0;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  // The Bullet objects of A and B; looked at only while no collider or body changed since.
  const btCollisionObject* objectA = nullptr;
  const btCollisionObject* objectB = nullptr;
  bool trigger = false;
  bool heard = true;  // a side listened when the pair was gathered
  // Points of this step, in the world's point buffer (A's view).
  std::uint32_t firstPoint = 0, pointCount = 0;
  Vector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
  float impulse = 0;
  Vector3 impulseNormal{0, 0, 0};  // towards A
  bool operator<(const PairRecord& o) const {
    return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
  }
  bool SameKey(const PairRecord& o) const { return serialA == o.serialA && serialB == o.serialB; }
};

enum class EventKind : std::uint8_t { Enter, Stay, Exit };

// Marks the two objects of every manifold Bullet lets go, with the number of the coming gather:
// a pair whose manifold went away must be read again even when both its objects sleep.
struct Dispatcher final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  const int* stamp = nullptr;
  void releaseManifold(btPersistentManifold* m) override {
    const_cast<btCollisionObject*>(m->getBody0())->setUserIndex2(*stamp);
    const_cast<btCollisionObject*>(m->getBody1())->setUserIndex2(*stamp);
    btCollisionDispatcher::releaseManifold(m);
  }
};

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();

  PhysicsWorld& owner;
  // Number of the next contact gather. Bodies awake before a step and objects whose manifolds
  // Bullet released carry it in their user index 2 until that gather.
  int gatherStamp = 1;
  // Set by every change of colliders, bodies, filters or listeners: the next gather reads every
  // manifold instead of carrying resting pairs over.
  bool contactsStale = true;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  Vector3 gravity{0, -9.81f, 0};
  std::array<std::uint32_t, 32> matrix{};
  std::set<std::pair<std::uint64_t, std::uint64_t>> ignoredPairs;  // collider serials, low first
  bool queriesHitTriggers = true;
  bool autoSyncTransforms = false;
  int solverIterations = 6;
  int solverVelocityIterations = 1;
  float sleepTime = 0.4f;  // Bullet keeps this in a global (gDeactivationTime): set before each step

  std::uint64_t nextSerial = 1;
  std::vector<std::unique_ptr<BodyEntry>> bodies;        // by serial
  std::vector<std::unique_ptr<ColliderEntry>> colliders;  // by serial
  std::vector<std::unique_ptr<JointEntry>> joints;
  bool inDispatch = false;
  bool inStep = false;

  // Contacts: last step's pairs, this step's, and pairs ended by removals since the last delivery.
  std::vector<PairRecord> previous, current, endedByRemoval;
  std::vector<PairRecord> fresh;         // scratch: this step's pairs read from manifolds
  std::vector<ContactPoint> points;      // A's view of every current pair's points
  std::vector<ContactPoint> previousPoints;  // the same for `previous`
  std::vector<ContactPoint> flipped;     // scratch: B's view of one pair
  struct RawContact {
    std::uint64_t serialA, serialB;
    ColliderEntry* a;
    ColliderEntry* b;
    const btPersistentManifold* manifold;
    int index;     // the manifold's place in Bullet's list
    bool swapped;  // manifold body0 is B
    bool operator<(const RawContact& o) const {
      if (serialA != o.serialA) return serialA < o.serialA;
      return serialB != o.serialB ? serialB < o.serialB : index < o.index;
    }
  };
  std::vector<RawContact> raw;
  std::vector<std::pair<int, BodyEntry*>> writeBack;
  std::vector<std::uint64_t> pendingEnds;  // colliders removed while delivering
  float lastStep = 0;


  // Membership
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void BodyDestroyed(Rigidbody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void RebuildCollider(ColliderEntry& e);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void RebuildJoint(JointEntry& e);
  void TryCreateJoint(JointEntry& e);
  void DestroyConstraint(JointEntry& e);

  // Bodies and shapes
  BodyEntry* NearestBody(const Collider& c) const;
  int DepthOf(const BodyEntry& b) const;
  void RecreateJointsOf(BodyEntry& b);
  void AttachCollider(ColliderEntry& e, BodyEntry* body, bool rebuild = true);  // body null: static
  void DetachCollider(ColliderEntry& e);
  void BuildShape(ColliderEntry& e);
  void RebuildBody(BodyEntry& b);  // mass, centre of mass, shape layout, filter masks
  void ApplyBodySettings(BodyEntry& b);
  void ApplyDamping(BodyEntry& b, float dt);
  void ReAdd(BodyEntry& b);
  void ReAdd(ColliderEntry& e);
  void AddToWorld(BodyEntry& b);
  void AddToWorld(ColliderEntry& e);
  btTransform BodyFrame(const BodyEntry& b) const;        // from the transform
  btTransform ColliderFrame(const ColliderEntry& e) const;  // world pose of the shape
  void PlaceTriggers(BodyEntry& b);
  void Teleport(BodyEntry& b);
  void RefreshAllFilters();
  void UpdateMasks(BodyEntry& b);
  // Bodies resting on something that leaves the world must not sleep on in mid-air.
  void WakeTouching(const btCollisionObject* obj);
  bool ShouldCollide(const ColliderEntry& a, const ColliderEntry& b) const;
  bool LayersCollide(int a, int b) const { return (matrix[a] >> b) & 1u; }

  // Step
  bool Resting(const btCollisionObject* o) const { return o->getUserIndex2() != gatherStamp && !o->isActive(); }
  void Sync();         // transforms, layers and waiting joints
  void PrepareStep(float dt);  // kinematic targets and pre-step velocities
  void Step(float dt);
  void WriteBack();
  void CheckBrokenJoints(float dt);
  void GatherContacts();
  void Deliver();
  void EndContactsOf(std::uint64_t colliderSerial);
  void DeliverPair(const PairRecord& p, EventKind kind);
  void DeliverSide(const PairRecord& p, EventKind kind, bool sideA);

  // Lookups
  static ColliderEntry* ColliderOf(const btCollisionObject* obj, int childIndex);
  static BodyEntry* BodyOf(const btCollisionObject* obj);
  ColliderEntry* FindCollider(std::uint64_t serial) const;
};

}  // namespace engine::physics_detail
