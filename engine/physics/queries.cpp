// Ray, sweep and overlap queries.

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace physics_detail {
namespace {

// Longest ray Bullet is asked for; float precision keeps hits within about a millimetre.
constexpr float kMaxQueryDistance = 1e4f;

// Filters in two stages: Object is a cheap test on the whole Bullet object before any narrow-phase
// work, and Collider then judges the one collider that was hit. Both are needed, since one body
// can carry colliders that differ in layer and trigger flag.
struct QueryFilter {
  std::uint32_t mask = kAllLayers;
  bool hitTriggers = true;

  bool Object(const btCollisionObject* o) const {
    switch (static_cast<ObjectKind>(o->getUserIndex())) {
      // Coarse test: with layerBits 5 and mask 4 the body passes because they share a bit, yet
      // Collider still refuses its collider on layer 0, as (4 >> 0) & 1 is 0.
      case ObjectKind::Body: return (static_cast<const BodyEntry*>(o->getUserPointer())->layerBits & mask) != 0;
      case ObjectKind::OwnCollider: return Collider(static_cast<const ColliderEntry*>(o->getUserPointer()));
      // Objects with any other user index are left out of every query that uses this filter.
      default: return false;
    }
  }
  bool Collider(const ColliderEntry* e) const {
    // A null entry fails, so callers may pass the result of a lookup straight in. The layer must
    // stay below 32 for the shift to be defined.
    return e && ((mask >> e->layer) & 1u) && (hitTriggers || !e->trigger);
  }
};

// Copies the entry's refs into the hit; rigidbody keeps its default when the collider has no body.
// The normal is normalized here, so callers may pass it at any length.
RaycastHit MakeHit(const ColliderEntry& e, const btVector3& point, const btVector3& normal, float distance) {
  RaycastHit h;
  h.point = FromBt(point);
  h.normal = Vec3::Normalized(FromBt(normal));
  h.distance = distance;
  h.collider = e.ref;
  if (e.body) h.rigidbody = e.body->ref;
  return h;
}

// Bullet passes no shape info for a plain convex shape; -1 then tells ColliderOf that there is no
// child index.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Collects ray hits: the nearest one, or the nearest per collider into a bounded list.
struct RayCollector final : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from, to;
  float length = 0;
  // When set, out must be non-empty and serials must have at least out.size() elements before the
  // ray test starts.
  bool all = false;
  RaycastHit best;
  const ColliderEntry* bestEntry = nullptr;
  std::span<RaycastHit> out;  // all: hits kept sorted by distance
  std::vector<std::uint64_t>* serials = nullptr;  // serial of each kept hit, when deduplicating
  int count = 0;

  // Replaces Bullet's own group and mask test, so the layer mask of the query decides here which
  // objects get a narrow-phase test.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ColliderEntry* e = WorldImpl::ColliderOf(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
    // Returning the unchanged fraction ignores this hit without shortening the ray, so colliders
    // behind a filtered one can still be found.
    if (!filter.Collider(e)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The fraction runs from 0 at from to 1 at to: with length 20, a fraction of 0.25 is a hit at
    // distance 5.
    const btVector3 point = from.lerp(to, r.m_hitFraction);
    const float distance = r.m_hitFraction * length;
    m_collisionObject = r.m_collisionObject;
    if (!all) {
      if (bestEntry && distance >= best.distance) return m_closestHitFraction;
      best = MakeHit(*e, point, normal, distance);
      bestEntry = e;
      // Shortens the ray to this hit, which lets Bullet skip whatever lies farther away.
      m_closestHitFraction = r.m_hitFraction;
      return r.m_hitFraction;
    }
    Keep(MakeHit(*e, point, normal, distance), e->serial);
    // In the all mode the fraction keeps its starting value; shortening the ray here would lose
    // the hits behind this one.
    return m_closestHitFraction;
  }

  // One hit per collider, nearest first, at most out.size().
  void Keep(const RaycastHit& h, std::uint64_t serial) {
    // A collider can be reported more than once, for example by several triangles of a mesh. A
    // farther repeat is dropped; a nearer one takes the old entry out and is inserted again at its
    // new place.
    for (int i = 0; i < count; ++i)
      if ((*serials)[static_cast<std::size_t>(i)] == serial) {
        if (h.distance >= out[static_cast<std::size_t>(i)].distance) return;
        Remove(i);
        break;
      }
    // Insertion from the back keeps out sorted. With three slots holding 2, 5 and 9, a hit at 4
    // stops at index 1, 5 moves to the last slot and 9 falls off, leaving 2, 4, 5.
    int at = count;
    while (at > 0 && out[static_cast<std::size_t>(at - 1)].distance > h.distance) --at;
    // The list is full and this hit is no nearer than its last entry.
    if (at >= static_cast<int>(out.size())) return;
    // Last slot to be written by the shift: one past the current entries, or the final slot when
    // the list is full.
    const int last = std::min(count, static_cast<int>(out.size()) - 1);
    for (int i = last; i > at; --i) {
      out[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(i - 1)];
      (*serials)[static_cast<std::size_t>(i)] = (*serials)[static_cast<std::size_t>(i - 1)];
    }
    out[static_cast<std::size_t>(at)] = h;
    (*serials)[static_cast<std::size_t>(at)] = serial;
    count = std::min(count + 1, static_cast<int>(out.size()));
  }
  // Closes the gap in both arrays in step, because serials[i] must keep describing out[i].
  void Remove(int i) {
    for (int k = i; k + 1 < count; ++k) {
      out[static_cast<std::size_t>(k)] = out[static_cast<std::size_t>(k + 1)];
      (*serials)[static_cast<std::size_t>(k)] = (*serials)[static_cast<std::size_t>(k + 1)];
    }
    --count;
  }
};

// Keeps the nearest hit of a moving sphere. Its distance is how far the centre travels before
// touching, not how far away the contact point is.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  float length = 0;
  RaycastHit best;
  const ColliderEntry* bestEntry = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const ColliderEntry* e = WorldImpl::ColliderOf(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
    if (!filter.Collider(e)) return m_closestHitFraction;
    // Shapes the sphere already overlaps at its start are not hits, as in the common engines.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    // On equal distance the hit found first stays.
    if (bestEntry && r.m_hitFraction * length >= best.distance) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, m_hitPointLocal is in world space for convex sweeps, so it needs no
    // transform.
    best = MakeHit(*e, r.m_hitPointLocal, normal, r.m_hitFraction * length);
    bestEntry = e;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// Gathers each collider that touches the probe once, in the order Bullet reports them; the caller
// sorts them.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe = nullptr;
  std::vector<const ColliderEntry*>* found = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports points where the shapes are close but still apart, with a positive
    // distance. Exact touching, at distance 0, counts as overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe may come as either of the two objects, so the other one is picked by comparison.
    const btCollisionObjectWrapper* w = w0->getCollisionObject() == probe ? w1 : w0;
    // The entry is looked for on the touched shape first, which tells the colliders of one body
    // apart; the object is asked only if the shape carries none.
    auto* e = static_cast<const ColliderEntry*>(w->getCollisionShape()->getUserPointer());
    if (!e) e = WorldImpl::ColliderOf(w->getCollisionObject(), -1);
    if (!filter.Collider(e)) return 0;
    // One pair of shapes can give several contact points, hence the check for duplicates.
    if (std::find(found->begin(), found->end(), e) == found->end()) found->push_back(e);
    return 0;
  }
};

bool Direction(const Vector3& direction, btVector3& unit) {
  const float len = Vec3::Magnitude(direction);
  // Written as a negated comparison so that NaN fails too; the finite check catches infinite
  // components and an overflowing length. On failure unit is left unset.
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  unit = ToBt(direction / len);
  return true;
}

// Turns NaN, zero and negative distances into 0, which callers treat as no hit. Infinity and 25000
// both become 10000.
float Length(float maxDistance) {
  if (std::isnan(maxDistance) || maxDistance <= 0) return 0;
  return std::min(maxDistance, kMaxQueryDistance);
}

}  // namespace
}  // namespace physics_detail

using namespace physics_detail;

namespace {
QueryFilter MakeFilter(const WorldImpl& w, std::uint32_t mask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.mask = mask;
  // UseGlobal defers to the world's setting; any value other than these two leaves triggers out.
  f.hitTriggers = q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
  return f;
}
}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Must come before the ray test, which reads the poses held by the Bullet world.
  if (impl_->autoSyncTransforms) impl_->Sync();
  btVector3 unit;
  const float length = Length(maxDistance);
  if (!Direction(direction, unit) || length <= 0) return false;
  RayCollector cb;
  cb.filter = MakeFilter(*impl_, layerMask, triggers);
  cb.from = ToBt(origin);
  cb.to = cb.from + unit * length;
  cb.length = length;
  impl_->world.rayTest(cb.from, cb.to, cb);
  // hit is written only on success, so the caller's value survives a miss.
  if (!cb.bestEntry) return false;
  hit = cb.best;
  return true;
}

int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                                  float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (impl_->autoSyncTransforms) impl_->Sync();
  btVector3 unit;
  const float length = Length(maxDistance);
  if (results.empty() || !Direction(direction, unit) || length <= 0) return 0;
  // Kept between calls to avoid allocating each time. It grows but does not shrink; old values in
  // it do no harm, since Keep reads just the first count elements.
  static thread_local std::vector<std::uint64_t> serials;
  if (serials.size() < results.size()) serials.resize(results.size());
  RayCollector cb;
  cb.filter = MakeFilter(*impl_, layerMask, triggers);
  cb.from = ToBt(origin);
  cb.to = cb.from + unit * length;
  cb.length = length;
  cb.all = true;
  cb.out = results;
  cb.serials = &serials;
  impl_->world.rayTest(cb.from, cb.to, cb);
  // Entries of results past this count are left as the caller had them.
  return cb.count;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Sized by the collider count because Keep stores at most one hit per collider. The minimum of 1
  // is there because RaycastNonAlloc returns 0 for an empty span.
  std::vector<RaycastHit> hits(std::max<std::size_t>(impl_->colliders.size(), 1));
  hits.resize(static_cast<std::size_t>(RaycastNonAlloc(origin, direction, hits, maxDistance, layerMask, triggers)));
  return hits;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (impl_->autoSyncTransforms) impl_->Sync();
  btVector3 unit;
  const float length = Length(maxDistance);
  // A zero, negative or NaN radius gives no hit, whereas the overlap query accepts zero.
  if (!Direction(direction, unit) || length <= 0 || !(radius > 0)) return false;
  btSphereShape sphere(radius);
  SweepCollector cb;
  cb.filter = MakeFilter(*impl_, layerMask, triggers);
  cb.length = length;
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  // Both ends have the same rotation, so the sweep is a pure translation.
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin) + unit * length);
  impl_->world.convexSweepTest(&sphere, from, to, cb);
  if (!cb.bestEntry) return false;
  hit = cb.best;
  return true;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                        std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (impl_->autoSyncTransforms) impl_->Sync();
  if (!(radius >= 0) || results.empty()) return 0;
  // A radius of 0 is tested as a tiny sphere, which makes it a point query.
  btSphereShape sphere(std::max(radius, 1e-5f));
  // The probe lives on the stack and is not added to the world; contactTest takes it directly.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  static thread_local std::vector<const ColliderEntry*> found;
  found.clear();
  OverlapCollector cb;
  cb.filter = MakeFilter(*impl_, layerMask, triggers);
  cb.probe = &probe;
  cb.found = &found;
  impl_->world.contactTest(&probe, cb);
  // Sorting by serial makes the result independent of Bullet's reporting order and must come
  // before the cut: serials 7, 3 and 5 with room for two give 3 and 5.
  std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
  const std::size_t n = std::min(found.size(), results.size());
  for (std::size_t i = 0; i < n; ++i) results[i] = found[i]->collider;
  return static_cast<int>(n);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
  std::vector<Collider*> out(std::max<std::size_t>(impl_->colliders.size(), 1));
  out.resize(static_cast<std::size_t>(OverlapSphereNonAlloc(position, radius, out, layerMask, triggers)));
  return out;
}

}  // namespace engine
