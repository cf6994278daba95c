/*
 * Mirrors the scene's rigid bodies, colliders and joints into a Bullet world. Each registered
 * component has an entry owned by WorldImpl, and the two point at each other until the component
 * is removed or the world goes. Solid colliders under a body are merged into that body's shape,
 * while triggers and colliders without a body get collision objects of their own. A change to a
 * collider therefore flows into a rebuild of its body, and a shifted centre of mass into a rebuild
 * of the joints. PhysicsWorld guards the public calls and forwards them to WorldImpl.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace physics_detail {
namespace {

// The collider a contact wrapper stands for: the leaf shape's, else its object's.
const ColliderEntry* ColliderOfWrap(const btCollisionObjectWrapper* w) {
  // BuildShape leaves the entry on each collider's shape. A single triangle of a mesh carries
  // none, so such a contact falls back to the object.
  if (auto* e = static_cast<const ColliderEntry*>(w->getCollisionShape()->getUserPointer())) return e;
  return WorldImpl::ColliderOf(w->getCollisionObject(), -1);
}

// Pairs use the average friction and bounciness of their two colliders.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  const ColliderEntry* a = ColliderOfWrap(w0);
  const ColliderEntry* b = ColliderOfWrap(w1);
  if (!a || !b || !a->collider || !b->collider) return false;
  // Bullet has already stored its own mix of the two objects' values, the product for friction.
  // This overwrites it: 0.6 and 0.2 give 0.4 instead of 0.12.
  cp.m_combinedFriction = 0.5f * (a->collider->friction() + b->collider->friction());
  cp.m_combinedRestitution = 0.5f * (a->collider->bounciness() + b->collider->bounciness());
  return true;
}

// Child shapes of compound bodies are filtered one by one (layers and ignore pairs).
bool ChildPairFilter(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* a = static_cast<const ColliderEntry*>(s0->getUserPointer());
  auto* b = static_cast<const ColliderEntry*>(s1->getUserPointer());
  // Shapes without an entry, or from different worlds, are let through, since no layer rule can be
  // looked up for them.
  if (!a || !b || !a->world || a->world != b->world) return true;
  return a->world->ShouldCollide(*a, *b);
}

bool NearlyIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  // The origin may be off by up to 1e-5 units. A quaternion and its negative are the same
  // rotation, hence the absolute value of w.
  return t.getOrigin().length2() < 1e-10f && std::abs(std::abs(q.w()) - 1.0f) < 1e-6f;
}

template <class V, class P>
void EraseValue(V& v, P* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

template <class V, class P>
void EraseOwned(V& v, P* p) {
  // Erasing the owning pointer also frees the object, so p must not be used afterwards.
  v.erase(std::remove_if(v.begin(), v.end(), [&](auto& u) { return u.get() == p; }), v.end());
}

}  // namespace

// ---- filter ----

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Bullet asks this when two bounding boxes begin to overlap and then keeps the pair, so a change
  // to layers, masks or ignored pairs takes effect on existing pairs only after the object is
  // re-added.
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  // What the tests below need from either object. single is set when the object stands for exactly
  // one collider, so the exact rule can be applied at once.
  struct Side {
    bool hasBody = false, dynamic = false, trigger = false;
    std::uint32_t layers = 0, mask = 0;
    const ColliderEntry* single = nullptr;
    const BodyEntry* body = nullptr;
  };
  auto side = [&](const btCollisionObject* o, Side& s) {
    switch (static_cast<ObjectKind>(o->getUserIndex())) {
      case ObjectKind::Body: {
        auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        s.hasBody = true;
        s.dynamic = !b->rb->isKinematic();
        s.layers = b->layerBits;
        s.mask = b->collideMask;
        // With several solids the answer may differ from one to the next, so it is left to
        // ChildPairFilter.
        s.single = b->solids.size() == 1 ? b->solids[0] : nullptr;
        s.body = b;
        return true;
      }
      case ObjectKind::OwnCollider: {
        auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
        s.hasBody = e->body != nullptr;
        s.trigger = e->trigger;
        s.layers = 1u << e->layer;
        s.mask = world->matrix[e->layer];
        s.single = e;
        s.body = e->body;
        return true;
      }
      // Objects of another kind have no entry to read and are judged by Bullet's own groups and
      // masks.
      default: return false;
    }
  };
  Side a, b;
  if (!side(o0, a) || !side(o1, b)) {
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  }
  if (a.body && a.body == b.body) return false;
  // A trigger needs a body on at least one side, and a kinematic one will do. Solid pairs need a
  // dynamic side: a kinematic platform against a static wall is dropped, while the same platform
  // entering a static trigger is kept.
  if (a.trigger || b.trigger) {
    if (!a.hasBody && !b.hasBody) return false;
  } else if (!a.dynamic && !b.dynamic) {
    return false;
  }
  // For a body these are unions over its solids, so this is a coarse test that can pass for bodies
  // whose individual colliders do not all match. A body without solids has no bits and pairs with
  // nothing.
  if (!(a.layers & b.mask) || !(b.layers & a.mask)) return false;
  if (a.single && b.single) return world->ShouldCollide(*a.single, *b.single);
  return true;
}

bool WorldImpl::ShouldCollide(const ColliderEntry& a, const ColliderEntry& b) const {
  if (a.body && a.body == b.body) return false;
  if (!LayersCollide(a.layer, b.layer)) return false;
  if (!ignoredPairs.empty()) {
    // The smaller serial comes first, so serials 12 and 5 are looked up as (5, 12) whichever way
    // round the colliders arrive. IgnoreCollision stores its keys in the same order.
    const auto key = a.serial < b.serial ? std::make_pair(a.serial, b.serial) : std::make_pair(b.serial, a.serial);
    if (ignoredPairs.count(key)) return false;
  }
  return true;
}

// ---- construction ----

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o) {
  filter.world = this;
  dispatcher.stamp = &gatherStamp;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Bullet then refreshes the boxes of active objects only, so code that moves a sleeping or
  // static object must call updateSingleAabb itself.
  world.setForceUpdateAllAabbs(false);
  world.setGravity(btVector3(0, 0, 0));  // bodies carry their own gravity
  // These two hooks are global to Bullet and shared by all worlds, which is why the callbacks find
  // their way through the entries and not through this object.
  gContactAddedCallback = &OnContactAdded;
  gCompoundChildShapePairCallback = &ChildPairFilter;
  matrix.fill(0xFFFFFFFFu);
}

WorldImpl::~WorldImpl() {
  // Constraints go first because they refer to the bodies. The back pointers of components that
  // still exist are cleared, so disabling one later does not reach into a dead world; the Ref
  // tells whether the component is still there.
  for (auto& j : joints) {
    DestroyConstraint(*j);
    if (Joint* jc = j->ref.get()) jc->entry_ = nullptr, jc->world_ = nullptr;
  }
  for (auto& b : bodies) {
    world.removeRigidBody(b->body.get());
    if (Rigidbody* rb = b->ref.get()) rb->entry_ = nullptr, rb->world_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object) world.removeCollisionObject(c->object.get());
    if (Collider* cc = c->ref.get()) cc->entry_ = nullptr, cc->world_ = nullptr;
  }
  joints.clear();
  bodies.clear();
  colliders.clear();
}

// ---- lookups ----

ColliderEntry* WorldImpl::ColliderOf(const btCollisionObject* obj, int childIndex) {
  switch (static_cast<ObjectKind>(obj->getUserIndex())) {
    case ObjectKind::OwnCollider: return static_cast<ColliderEntry*>(obj->getUserPointer());
    case ObjectKind::Body: {
      auto* b = static_cast<BodyEntry*>(obj->getUserPointer());
      // In the direct layout the body's shape is the collider's own, so there is no child index to
      // look up. A compound needs a valid one, and -1 yields null.
      if (b->direct) return b->solids.empty() ? nullptr : b->solids[0];
      if (obj->getCollisionShape() == b->compound.get() && childIndex >= 0 &&
          childIndex < b->compound->getNumChildShapes())
        return static_cast<ColliderEntry*>(b->compound->getChildShape(childIndex)->getUserPointer());
      return nullptr;
    }
    default: return nullptr;
  }
}

BodyEntry* WorldImpl::BodyOf(const btCollisionObject* obj) {
  if (static_cast<ObjectKind>(obj->getUserIndex()) == ObjectKind::Body)
    return static_cast<BodyEntry*>(obj->getUserPointer());
  if (static_cast<ObjectKind>(obj->getUserIndex()) == ObjectKind::OwnCollider)
    return static_cast<ColliderEntry*>(obj->getUserPointer())->body;
  return nullptr;
}

// Must run before obj leaves the world, because its contacts are dropped on removal. Without the
// wake-up, a sleeping body that rested on obj would stay hanging in the air.
void WorldImpl::WakeTouching(const btCollisionObject* obj) {
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* other = m->getBody0() == obj ? m->getBody1() : m->getBody1() == obj ? m->getBody0() : nullptr;
    if (!other) continue;
    if (BodyEntry* b = BodyOf(other); b && !b->rb->isKinematic_) b->body->activate(true);
  }
}

ColliderEntry* WorldImpl::FindCollider(std::uint64_t serial) const {
  // The binary search relies on colliders being ordered by serial: new entries get a higher number
  // and go to the end, and erasing keeps the order.
  auto it = std::lower_bound(colliders.begin(), colliders.end(), serial,
                             [](const auto& e, std::uint64_t s) { return e->serial < s; });
  return it != colliders.end() && (*it)->serial == serial ? it->get() : nullptr;
}

// Starts at the collider's own object and climbs. A Rigidbody without an entry in this world is
// passed over, so a collider below a disabled body belongs to the next registered one above.
BodyEntry* WorldImpl::NearestBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>())
      if (rb->entry_ && rb->world_ == &owner) return rb->entry_;
  return nullptr;
}

int WorldImpl::DepthOf(const BodyEntry& b) const {
  int d = 0;
  for (const Transform* t = b.rb->transform().parent(); t; t = t->parent()) ++d;
  return d;
}

// ---- frames ----

btTransform WorldImpl::BodyFrame(const BodyEntry& b) const {
  // Bullet puts a body's origin at its centre of mass. The offset is rotated but not scaled: at
  // position (0, 1, 0), unrotated, with com (0, 0.5, 0), the frame's origin is (0, 1.5, 0).
  const Transform& t = b.rb->transform();
  const Quaternion q = t.rotation();
  return btTransform(ToBt(q), ToBt(t.position() + q * b.com));
}

btTransform WorldImpl::ColliderFrame(const ColliderEntry& e) const {
  // The object's scale moves the centre here but is left out of the frame itself; BuildShape has
  // already put it into the shape's size.
  const Transform& t = e.collider->transform();
  return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(e.collider->shapeCenter())));
}

// ---- shapes ----

void WorldImpl::BuildShape(ColliderEntry& e) {
  const Collider& c = *e.collider;
  // A mirrored object has a negative scale, and sizes must stay positive.
  const Vector3 s = glm::abs(c.transform().lossyScale());
  e.bakedScale = s;
  // The shape goes before the array, because a triangle mesh shape points into it.
  e.shape.reset();
  e.meshArray.reset();
  constexpr float kPi = 3.14159265f;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const Vector3 he = glm::max(box->size_ * s * 0.5f, Vector3(1e-4f));
    auto shape = std::make_unique<btBoxShape>(ToBt(he));
    // The margin is at most a quarter of the thinnest half extent, so it cannot swallow a thin
    // box: a box 0.1 thick has a half extent of 0.05 and gets 0.0125 instead of 0.04.
    shape->setMargin(std::min(0.04f, 0.25f * std::min({he.x, he.y, he.z})));
    e.volume = 8 * he.x * he.y * he.z;
    e.shape = std::move(shape);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    // A sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale (1, 2, 1)
    // becomes 1.
    const float r = std::max(sphere->radius_ * std::max({s.x, s.y, s.z}), 1e-4f);
    e.shape = std::make_unique<btSphereShape>(r);
    e.volume = 4.0f / 3.0f * kPi * r * r * r;
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    const int axis = static_cast<int>(cap->direction_);
    const float axisScale = s[axis];
    // The two axes across the capsule: for direction 1 they are 2 and 0, and the larger scale sets
    // the radius.
    const float radialScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(cap->radius_ * radialScale, 1e-4f);
    // height_ runs from tip to tip, while Bullet wants the distance between the cap centres:
    // height 2 with radius 0.5 gives 1. A capsule shorter than its diameter becomes a sphere.
    const float cylinder = std::max(cap->height_ * axisScale - 2 * r, 0.0f);
    if (axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (axis == 2) e.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    else e.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    e.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    e.meshVertices.clear();
    // Uses the signed scale, unlike s, so the vertices of a mirrored object are mirrored too.
    for (const Vector3& v : mesh->vertices_) e.meshVertices.push_back(ToBt(v * mesh->transform().lossyScale()));
    // Bullet does not support concave triangle meshes on moving bodies, so a body found above the
    // collider at this point forces a hull.
    const bool hull = mesh->convex_ || NearestBody(c) != nullptr;
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    for (std::size_t i = 0; i < e.meshVertices.size(); ++i) {
      if (i == 0) lo = hi = e.meshVertices[0];
      lo.setMin(e.meshVertices[i]);
      hi.setMax(e.meshVertices[i]);
    }
    const btVector3 ext = hi - lo;
    // The bounding box stands in for the mesh's true volume. It serves as a weight when a body's
    // mass is shared out, and is 0 for a flat mesh.
    e.volume = ext.x() * ext.y() * ext.z();
    if (e.meshVertices.empty()) {
      e.shape = std::make_unique<btEmptyShape>();
    } else if (hull || mesh->triangles_.size() < 3) {
      auto shape = std::make_unique<btConvexHullShape>(&e.meshVertices[0].x(), static_cast<int>(e.meshVertices.size()),
                                                       static_cast<int>(sizeof(btVector3)));
      shape->setMargin(0.01f);
      shape->optimizeConvexHull();
      e.shape = std::move(shape);
    } else {
      // Bullet keeps raw pointers into these arrays, so the entry holds its own copy, and neither
      // the indices nor the vertices may be resized while the shape exists.
      e.meshIndices = mesh->triangles_;
      btIndexedMesh part;
      part.m_numTriangles = static_cast<int>(e.meshIndices.size() / 3);
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(e.meshIndices.data());
      part.m_triangleIndexStride = 3 * sizeof(int);
      part.m_numVertices = static_cast<int>(e.meshVertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(&e.meshVertices[0].x());
      part.m_vertexStride = sizeof(btVector3);
      part.m_indexType = PHY_INTEGER;
      part.m_vertexType = PHY_FLOAT;
      e.meshArray = std::make_unique<btTriangleIndexVertexArray>();
      e.meshArray->addIndexedMesh(part, PHY_INTEGER);
      e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
    }
  } else {
    e.shape = std::make_unique<btEmptyShape>();
  }
  // The pointer stays valid because entries are held by unique_ptr and do not move when the list
  // grows.
  e.shape->setUserPointer(&e);
}

// ---- bodies ----

void WorldImpl::UpdateMasks(BodyEntry& b) {
  // Solids on layers 6 and 7 give the bits 64 + 128 = 192, and the mask takes in whatever either
  // layer collides with.
  b.layerBits = 0;
  b.collideMask = 0;
  for (ColliderEntry* s : b.solids) {
    b.layerBits |= 1u << s->layer;
    b.collideMask |= matrix[s->layer];
  }
}

void WorldImpl::ApplyDamping(BodyEntry& b, float dt) {
  // The common engines' drag scales velocity by 1 / (1 + drag * dt) each step; Bullet's damping d
  // scales it by (1 - d)^dt.
  const Rigidbody& rb = *b.rb;
  auto convert = [dt](float drag) {
    if (drag <= 0 || dt <= 0) return 0.0f;
    // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and a step of 0.02, d is 1 -
    // 1.02^-50, about 0.63, and Bullet's factor for the step comes out at 1 / 1.02.
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
  };
  b.body->setDamping(convert(rb.drag_), convert(rb.angularDrag_));
  // The damping fits this step length alone; the length is kept so that a different one can be
  // recognised.
  b.dampingStep = dt;
}

void WorldImpl::ApplyBodySettings(BodyEntry& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  contactsStale = true;
  // Both bits are cleared first. Bullet marks a body static when its mass is set to 0, as
  // RebuildBody does for kinematic ones, and a body that turns dynamic must lose the kinematic
  // bit.
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  // Bullet calls OnContactAdded only for pairs in which an object carries this flag.
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  // Kinematic bodies must not fall asleep. Once that state is set, Bullet ignores a plain change
  // of activation state, so it takes the forced call to lift it for a body turned dynamic.
  if (rb.isKinematic_) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
    body.forceActivationState(ACTIVE_TAG);
  }
  // Without this flag, adding the body to the world would replace its gravity with the world's,
  // which is zero.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.useGravity_ ? ToBt(gravity) : btVector3(0, 0, 0));
  const auto c = rb.constraints_;
  body.setLinearFactor(btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                 HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                 HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  body.setAngularFactor(btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                  HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                  HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
  // A frozen axis also drops the velocity it had.
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
  body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  body.setSleepingThresholds(0.8f, 1.0f);
  ApplyDamping(b, owner.scene().time().fixedDeltaTime());
}

void WorldImpl::AddToWorld(BodyEntry& b) {
  world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  ApplyBodySettings(b);  // adding resets some state (gravity, activation)
}

// Taking the body out drops Bullet's stored pairs, and putting it back makes PairFilter judge them
// afresh.
void WorldImpl::ReAdd(BodyEntry& b) {
  world.removeRigidBody(b.body.get());
  AddToWorld(b);
  if (!b.rb->isKinematic_) b.body->activate(true);
}

void WorldImpl::AddToWorld(ColliderEntry& e) {
  contactsStale = true;
  const bool isStatic = e.body == nullptr;
  world.addCollisionObject(e.object.get(), isStatic ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
  // Static objects start asleep, so their boxes are not refreshed each step. Triggers on a body
  // stay active because they travel with it.
  e.object->forceActivationState(isStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
}

void WorldImpl::ReAdd(ColliderEntry& e) {
  if (e.object) {
    world.removeCollisionObject(e.object.get());
    // A solid collider under a body has no object of its own, so the else branch re-adds the whole
    // body.
    AddToWorld(e);
  } else if (e.body) {
    ReAdd(*e.body);
  }
}

void WorldImpl::RebuildBody(BodyEntry& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const bool inWorld = body.isInWorld();
  // The shape, mass and pose are replaced below, so the body is taken out first and its neighbours
  // woken while their contacts still exist. A body fresh from AddBody is not in the world yet.
  if (inWorld) {
    WakeTouching(&body);
    world.removeRigidBody(&body);
  }

  // Centre of mass: volume-weighted centre of the solid colliders, unless set.
  const Transform& t = rb.transform();
  const Vector3 pos = t.position();
  const Quaternion rot = t.rotation();
  const Quaternion inv = glm::inverse(rot);
  float totalVolume = 0;
  for (ColliderEntry* s : b.solids) totalVolume += s->volume;
  const Vector3 oldCom = b.com;
  if (rb.automaticCenterOfMass_) {
    Vector3 com(0, 0, 0);
    for (ColliderEntry* s : b.solids) {
      // Volumes 1 and 3 with centres at x = 0 and x = 4 give 0.25 * 0 + 0.75 * 4 = 3. If the
      // volumes add up to 0, the solids count equally.
      const float w = totalVolume > 0 ? s->volume / totalVolume : 1.0f / static_cast<float>(b.solids.size());
      com += w * (inv * (FromBt(ColliderFrame(*s).getOrigin()) - pos));
    }
    b.com = com;
    rb.centerOfMass_ = com;
  } else {
    b.com = rb.centerOfMass_;
  }
  const btTransform frame = BodyFrame(b);
  const btTransform frameInv = frame.inverse();
  // Must follow the choice of b.com, since the body's frame starts at the centre of mass.
  for (ColliderEntry* s : b.solids) s->localInBody = frameInv * ColliderFrame(*s);

  // Shape layout: one collider at the centre of mass is the body's shape itself.
  while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  // Using the collider's shape directly spares the compound, but works only without an offset or
  // rotation, because a body's shape has no local transform.
  b.direct = b.solids.size() == 1 && NearlyIdentity(b.solids[0]->localInBody);
  btCollisionShape* shape = b.empty.get();
  if (b.direct) {
    shape = b.solids[0]->shape.get();
  } else if (!b.solids.empty()) {
    for (ColliderEntry* s : b.solids) b.compound->addChildShape(s->localInBody, s->shape.get());
    shape = b.compound.get();
  }
  body.setCollisionShape(shape);

  // Inertia: the colliders' own, moved to the centre of mass (diagonal kept).
  btVector3 inertia(0, 0, 0);
  const float mass = rb.mass_;
  if (b.solids.empty()) {
    // A body without colliders still needs some inertia to turn under torque; Bullet reads 0 as
    // locked. A tenth of the mass equals a solid sphere of radius 0.5.
    inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
  } else {
    btMatrix3x3 sum;
    sum.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (ColliderEntry* s : b.solids) {
      const float m = mass * (totalVolume > 0 ? s->volume / totalVolume : 1.0f / static_cast<float>(b.solids.size()));
      btVector3 local;
      s->shape->calculateLocalInertia(m, local);
      const btMatrix3x3& r = s->localInBody.getBasis();
      btMatrix3x3 diag;
      diag.setValue(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
      // Turns the shape's diagonal inertia from its own axes into the body's.
      btMatrix3x3 rotated = r * diag * r.transpose();
      const btVector3 d = s->localInBody.getOrigin();
      const float d2 = d.length2();
      // Parallel axis theorem: a part of mass 2 at d = (0, 3, 0) adds 2 * 9 = 18 about x and z,
      // and 2 * (9 - 9) = 0 about y.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rotated[i][j] += m * ((i == j ? d2 : 0) - d[i] * d[j]);
      sum = btMatrix3x3(sum[0] + rotated[0], sum[1] + rotated[1], sum[2] + rotated[2]);
    }
    // Keeps each component above zero, which Bullet would take as an axis that cannot turn.
    const float floor = 1e-6f * std::max(mass, 1e-3f);
    inertia.setValue(std::max(sum[0][0], floor), std::max(sum[1][1], floor), std::max(sum[2][2], floor));
  }
  body.setMassProps(rb.isKinematic_ ? 0 : mass, rb.isKinematic_ ? btVector3(0, 0, 0) : inertia);
  body.updateInertiaTensor();
  body.setWorldTransform(frame);
  // Bullet derives a kinematic body's velocity from the difference between these two transforms,
  // so setting both keeps the jump from counting as motion.
  body.setInterpolationWorldTransform(frame);
  b.syncedVersion = t.version();
  b.depth = DepthOf(b);
  UpdateMasks(b);
  AddToWorld(b);
  if (!rb.isKinematic_) body.activate(true);
  world.updateSingleAabb(&body);
  PlaceTriggers(b);
  // Joint frames are stored relative to the centre of mass. Once it has moved, they would hold the
  // wrong points, so the joints are made again from the current poses.
  if (glm::any(glm::notEqual(oldCom, b.com))) RecreateJointsOf(b);
}

// Triggers are separate objects that do not move with the body's shape, so they are placed one by
// one. Recording the version marks each transform as already taken over.
void WorldImpl::PlaceTriggers(BodyEntry& b) {
  for (ColliderEntry* t : b.triggers) {
    t->object->setWorldTransform(ColliderFrame(*t));
    world.updateSingleAabb(t->object.get());
    t->syncedVersion = t->collider->transform().version();
  }
}

void WorldImpl::Teleport(BodyEntry& b) {
  const btTransform frame = BodyFrame(b);
  b.body->setWorldTransform(frame);
  // Both transforms are set, so the move gives a kinematic body no velocity. The velocity of a
  // dynamic body is left as it was.
  b.body->setInterpolationWorldTransform(frame);
  if (!b.rb->isKinematic_) b.body->activate(true);
  world.updateSingleAabb(b.body.get());
  b.syncedVersion = b.rb->transform().version();
  b.depth = DepthOf(b);
  PlaceTriggers(b);
}

void WorldImpl::AddBody(Rigidbody& rb) {
  auto owned = std::make_unique<BodyEntry>();
  BodyEntry& b = *owned;
  b.rb = &rb;
  b.gameObject = &rb.gameObject();
  b.transform = &rb.transform();
  b.ref = Ref<Rigidbody>(&rb);
  b.serial = nextSerial++;
  b.compound = std::make_unique<btCompoundShape>();
  b.empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b.empty.get(), btVector3(1, 1, 1));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(static_cast<int>(ObjectKind::Body));
  bodies.push_back(std::move(owned));
  // Has to be set before the loop below, because NearestBody accepts only a Rigidbody with an
  // entry in this world.
  rb.entry_ = &b;
  rb.world_ = &owner;

  // Colliders already in the world that now belong to this body.
  for (auto& e : colliders)
    if (e->collider->transform().IsChildOf(rb.transform()) && NearestBody(*e->collider) == &b) {
      // Detaching removes the collider's own object or takes it out of its former body. Attaching
      // passes false, so the new body is rebuilt once after the loop and not for each collider.
      DetachCollider(*e);
      AttachCollider(*e, &b, false);
    }
  RebuildBody(b);
  // Comes after RebuildBody, which sets the factors that hold back frozen axes.
  b.body->setLinearVelocity(ToBt(rb.pendingVelocity_) * b.body->getLinearFactor());
  b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_) * b.body->getAngularFactor());
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
  BodyEntry* b = rb.entry_;
  if (!b) return;
  // The velocities are kept on the component, so a body that is disabled and enabled again carries
  // on with its motion through AddBody.
  rb.pendingVelocity_ = FromBt(b->body->getLinearVelocity());
  rb.pendingAngularVelocity_ = FromBt(b->body->getAngularVelocity());
  // Just the constraints go, and they must go while both bodies still exist. The joints keep their
  // entries.
  for (auto& j : joints)
    if (j->a == b || j->b == b) DestroyConstraint(*j);
  // A copy, because both lists are cleared below while the members are still needed.
  std::vector<ColliderEntry*> members = b->solids;
  members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderEntry* c : members) EndContactsOf(c->serial);
  contactsStale = true;
  WakeTouching(b->body.get());
  world.removeRigidBody(b->body.get());
  // Cleared before the colliders look for a new owner; otherwise NearestBody would find this body
  // again.
  rb.entry_ = nullptr;
  rb.world_ = nullptr;
  for (ColliderEntry* c : members) {
    if (c->object) world.removeCollisionObject(c->object.get());
    c->object.reset();
    c->body = nullptr;
  }
  b->solids.clear();
  b->triggers.clear();
  // Colliders that stay active fall to the next body up, or become static.
  for (ColliderEntry* c : members)
    if (c->collider->gameObject().activeInHierarchy()) {
      // The shape can depend on the owner: a concave mesh that had to be a hull under this body
      // may become a triangle mesh once it is static. Colliders on inactive objects are left
      // unattached, which RemoveCollider can cope with.
      BuildShape(*c);
      AttachCollider(*c, NearestBody(*c->collider));
    }
  EraseOwned(bodies, b);
}

void WorldImpl::BodyDestroyed(Rigidbody& rb) {
  for (auto& j : joints) {
    Joint* joint = j->ref.get();
    if (!joint) continue;
    // Compares the joints' settings and not their entries' bodies, so a joint that has no
    // constraint at the moment is found too.
    if (joint->connectedBody_.get() == &rb || &joint->gameObject() == &rb.gameObject())
      owner.scene().Destroy(*joint);
  }
}

// ---- colliders ----

void WorldImpl::AttachCollider(ColliderEntry& e, BodyEntry* body, bool rebuild) {
  // Expects a built shape and an entry that is not attached. A solid under a body joins that
  // body's shape and is done; a trigger or a collider without a body goes on to get its own
  // object.
  e.body = body;
  e.syncedVersion = e.collider->transform().version();
  if (body && !e.trigger) {
    body->solids.push_back(&e);
    // Sorting by serial makes the compound's child order independent of the order in which
    // colliders were attached.
    std::sort(body->solids.begin(), body->solids.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; });
    if (rebuild) RebuildBody(*body);
    return;
  }
  e.object = std::make_unique<btCollisionObject>();
  e.object->setCollisionShape(e.shape.get());
  e.object->setUserPointer(&e);
  e.object->setUserIndex(static_cast<int>(ObjectKind::OwnCollider));
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  // Overlaps are still detected, but nothing is pushed away.
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.object->setCollisionFlags(flags);
  e.object->setFriction(e.collider->friction());
  e.object->setRestitution(e.collider->bounciness());
  e.object->setWorldTransform(ColliderFrame(e));
  if (body) body->triggers.push_back(&e);
  AddToWorld(e);
}

void WorldImpl::DetachCollider(ColliderEntry& e) {
  BodyEntry* body = e.body;
  contactsStale = true;
  // Decides by what the entry has now, not by its trigger setting, which may have changed on the
  // component since it was attached.
  if (e.object) {
    WakeTouching(e.object.get());
    world.removeCollisionObject(e.object.get());
    e.object.reset();
    if (body) EraseValue(body->triggers, &e);
  } else if (body) {
    EraseValue(body->solids, &e);
    e.body = nullptr;
    RebuildBody(*body);
  }
  e.body = nullptr;
}

void WorldImpl::AddCollider(Collider& c) {
  auto owned = std::make_unique<ColliderEntry>();
  ColliderEntry& e = *owned;
  e.world = this;
  e.collider = &c;
  e.gameObject = &c.gameObject();
  e.transform = &c.transform();
  e.ref = Ref<Collider>(&c);
  // Serials are not reused, so a collider that is disabled and enabled again counts as a new one.
  e.serial = nextSerial++;
  e.layer = c.gameObject().layer();
  e.trigger = c.isTrigger_;
  colliders.push_back(std::move(owned));
  c.entry_ = &e;
  c.world_ = &owner;
  BuildShape(e);
  AttachCollider(e, NearestBody(c));
}

void WorldImpl::RemoveCollider(Collider& c) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  EndContactsOf(e->serial);
  DetachCollider(*e);
  // Pairs naming this serial can no longer match anything. As a result, a collider forgets its
  // ignored partners when it is disabled.
  for (auto it = ignoredPairs.begin(); it != ignoredPairs.end();)
    it = (it->first == e->serial || it->second == e->serial) ? ignoredPairs.erase(it) : std::next(it);
  c.entry_ = nullptr;
  c.world_ = nullptr;
  EraseOwned(colliders, e);
}

void WorldImpl::RebuildCollider(ColliderEntry& e) {
  // Detaching comes first, so that the world and the body let go of the old shape before
  // BuildShape frees it. The entry and its serial survive, and with them the ignored pairs.
  DetachCollider(e);
  e.trigger = e.collider->isTrigger_;
  e.layer = e.collider->gameObject().layer();
  BuildShape(e);
  AttachCollider(e, NearestBody(*e.collider));
}

// The matrix may have changed, so the masks are computed anew and each object is re-added to have
// its pairs filtered again. The cost grows with the whole world, so callers avoid it when nothing
// changed.
void WorldImpl::RefreshAllFilters() {
  for (auto& b : bodies) {
    UpdateMasks(*b);
    ReAdd(*b);
  }
  for (auto& c : colliders)
    if (c->object) ReAdd(*c);
}

// ---- joints ----

void WorldImpl::AddJoint(Joint& j) {
  auto owned = std::make_unique<JointEntry>();
  owned->joint = &j;
  owned->ref = Ref<Joint>(&j);
  owned->serial = nextSerial++;
  j.entry_ = owned.get();
  j.world_ = &owner;
  joints.push_back(std::move(owned));
  // May leave the entry without a constraint, for example while the connected body is not
  // simulated; the joint stays registered all the same.
  TryCreateJoint(*j.entry_);
}

void WorldImpl::RemoveJoint(Joint& j) {
  JointEntry* e = j.entry_;
  if (!e) return;
  DestroyConstraint(*e);
  j.entry_ = nullptr;
  j.world_ = nullptr;
  EraseOwned(joints, e);
}

void WorldImpl::DestroyConstraint(JointEntry& e) {
  if (!e.constraint) return;
  world.removeConstraint(e.constraint.get());
  e.constraint.reset();
  // Reads the body entries, so they must still exist when this runs. Waking the bodies lets them
  // react to the lost support.
  if (e.a && !e.a->rb->isKinematic_) e.a->body->activate(true);
  if (e.b && !e.b->rb->isKinematic_) e.b->body->activate(true);
  e.a = e.b = nullptr;
}

void WorldImpl::RebuildJoint(JointEntry& e) {
  DestroyConstraint(e);
  // Does nothing for a joint marked broken, so changing its settings cannot bring it back.
  TryCreateJoint(e);
}

void WorldImpl::RecreateJointsOf(BodyEntry& b) {
  for (auto& j : joints)
    if (j->a == &b || j->b == &b) RebuildJoint(*j);
}

namespace {
// A basis whose first column is `primary` and second is `secondary` made perpendicular.
btMatrix3x3 Basis(Vector3 primary, Vector3 secondary) {
  primary = Vec3::Normalized(primary);
  // Catches an axis of zero length, which has no direction, and falls back to x.
  if (Vec3::SqrMagnitude(primary) < 0.5f) primary = {1, 0, 0};
  // Removes the part along primary: (1, 1, 0) against the x axis becomes (0, 1, 0).
  secondary = secondary - primary * Vec3::Dot(secondary, primary);
  if (Vec3::SqrMagnitude(secondary) < 1e-8f) {
    // The two were parallel, so a substitute is taken that cannot be parallel as well: y, or x
    // when primary itself is close to y.
    secondary = std::abs(primary.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    secondary = secondary - primary * Vec3::Dot(secondary, primary);
  }
  secondary = Vec3::Normalized(secondary);
  const Vector3 third = Vec3::Cross(primary, secondary);
  // The constructor reads row by row, so listing the x parts first makes the three vectors
  // columns.
  return btMatrix3x3(primary.x, secondary.x, third.x, primary.y, secondary.y, third.y, primary.z, secondary.z,
                     third.z);
}
}  // namespace

void WorldImpl::TryCreateJoint(JointEntry& e) {
  if (e.constraint || e.broken) return;
  Joint& j = *e.joint;
  Rigidbody* own = j.GetComponent<Rigidbody>();
  if (!own || !own->entry_ || own->world_ != &owner) return;
  Rigidbody* other = j.connectedBody_.get();
  // A connected body that is set but not simulated here means no constraint for now. Treating it
  // like an unset one would pin the joint to the world.
  if (other && (!other->entry_ || other->world_ != &owner)) return;
  if (other == own) return;
  BodyEntry* a = own->entry_;
  BodyEntry* b = other ? other->entry_ : nullptr;

  const Transform& t = j.transform();
  const Vector3 anchorWorld = t.TransformPoint(j.anchor_);
  const Vector3 axisWorld = t.TransformDirection(j.axis_);
  Vector3 secondary = t.TransformDirection(Vector3(0, 1, 0));
  if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) secondary = t.TransformDirection(cj->swingAxis_);
  btMatrix3x3 basis = Basis(axisWorld, secondary);
  if (dynamic_cast<FixedJoint*>(&j)) basis = btMatrix3x3(ToBt(t.rotation()));
  if (dynamic_cast<HingeJoint*>(&j)) {
    // Bullet turns hinges about the frame's z axis.
    const btMatrix3x3 m = Basis(axisWorld, secondary);
    // The columns are shifted in a cycle, which puts the hinge axis on z and keeps the basis
    // right-handed.
    const btVector3 x = m.getColumn(1), y = m.getColumn(2), z = m.getColumn(0);
    basis = btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  }
  const btTransform frameWorld(basis, ToBt(anchorWorld));
  btTransform frameWorldB = frameWorld;
  // The point is in the connected body's space, or in world space when there is none. Just the
  // origin differs from the first frame; the rotation is shared.
  if (!j.autoConfigureConnectedAnchor_)
    frameWorldB.setOrigin(ToBt(other ? other->transform().TransformPoint(j.connectedAnchor_) : j.connectedAnchor_));
  btRigidBody& ra = *a->body;
  btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
  const btTransform frameA = ra.getWorldTransform().inverse() * frameWorld;
  // Bullet's fixed body sits at the origin unrotated, so the world frame can serve as its local
  // one.
  const btTransform frameB = b ? rb.getWorldTransform().inverse() * frameWorldB : frameWorldB;
  const float dt = owner.scene().time().fixedDeltaTime();

  std::unique_ptr<btTypedConstraint> c;
  if (dynamic_cast<FixedJoint*>(&j)) {
    c = std::make_unique<btFixedConstraint>(ra, rb, frameA, frameB);
  } else if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
    auto hinge = std::make_unique<btHingeConstraint>(ra, rb, frameA, frameB);
    if (h->useLimits_)
      hinge->setLimit(h->limits_.min * Mathf::Deg2Rad, h->limits_.max * Mathf::Deg2Rad);
    // Bullet limits a motor by impulse per step, so a torque of 100 at a step of 0.02 becomes 2.
    hinge->enableAngularMotor(h->useMotor_, h->motor_.targetVelocity * Mathf::Deg2Rad, h->motor_.force * dt);
    c = std::move(hinge);
  } else if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
    auto six = std::make_unique<btGeneric6DofSpring2Constraint>(ra, rb, frameA, frameB, RO_XYZ);
    six->setLinearLowerLimit(btVector3(0, 0, 0));
    six->setLinearUpperLimit(btVector3(0, 0, 0));
    const float d = Mathf::Deg2Rad;
    // The frame's x is the twist axis, y the swing axis and z the third one. A swing limit of 40
    // spans -40° to 40°, while twist has separate ends.
    six->setAngularLowerLimit(btVector3(cj->lowTwistLimit_ * d, -cj->swing1Limit_ * d, -cj->swing2Limit_ * d));
    six->setAngularUpperLimit(btVector3(cj->highTwistLimit_ * d, cj->swing1Limit_ * d, cj->swing2Limit_ * d));
    c = std::move(six);
  } else {
    return;
  }
  const float threshold = std::min(j.breakForce_, j.breakTorque_);
  // The threshold is an impulse too: 500 at a step of 0.02 becomes 10. With both limits at
  // kUnbreakable, Bullet's default is left alone.
  if (threshold < kUnbreakable) c->setBreakingImpulseThreshold(std::max(threshold, 0.0f) * dt);
  // The more demanding body decides, and the override is set only when it exceeds the world's own
  // count.
  const int iterations = std::max(own->solverIterations_, other ? other->solverIterations_ : 0);
  if (iterations > solverIterations) c->setOverrideNumSolverIterations(iterations);
  world.addConstraint(c.get(), !j.enableCollision_);
  e.constraint = std::move(c);
  e.a = a;
  e.b = b;
  if (!own->isKinematic_) ra.activate(true);
  if (b && !other->isKinematic_) rb.activate(true);
}

void WorldImpl::CheckBrokenJoints(float) {
  // Listeners run inside this loop and may change the list, so it goes by index and checks the
  // size each time.
  for (std::size_t i = 0; i < joints.size(); ++i) {
    JointEntry& e = *joints[i];
    // Bullet switches a constraint off when its impulse passes the threshold; that is how a break
    // shows up here.
    if (!e.constraint || e.constraint->isEnabled()) continue;
    Joint* j = e.ref.get();
    DestroyConstraint(e);
    // Keeps the joint from being rebuilt between now and its removal.
    e.broken = true;
    if (!j) continue;
    // Listeners are given the configured limit, not the load that broke the joint. It is read
    // before the joint is handed over for destruction.
    const float force = j->breakForce_;
    GameObject& go = j->gameObject();
    owner.scene().Destroy(*j);
    for (std::size_t k = 0; k < go.components().size(); ++k)
      if (auto* l = dynamic_cast<JointBreakListener*>(go.components()[k].get())) {
        // An exception from one listener is logged, so the remaining listeners and broken joints
        // still get their turn.
        try {
          l->OnJointBreak(force);
        } catch (const std::exception& ex) {
          Debug::LogException(ex, "at OnJointBreak on '" + go.transform().GetPath() + "'");
        } catch (...) {
          Debug::LogException("unknown exception", "at OnJointBreak on '" + go.transform().GetPath() + "'");
        }
      }
  }
}

}  // namespace physics_detail

using physics_detail::WorldImpl;

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<WorldImpl>(*this)) {
  // Comes first, so that the bodies added below start with the right gravity and layer masks.
  Apply(PhysicsSettings::ProjectDefaults());
  // Components enabled before the world existed join now, bodies first.
  for (Rigidbody* rb : scene.FindObjectsOfType<Rigidbody>())
    if (rb->isActiveAndEnabled() && !rb->entry_) impl_->AddBody(*rb);
  // With the bodies in place, NearestBody can assign each collider directly. Joints come last
  // because they need both of their bodies.
  for (Collider* c : scene.FindObjectsOfType<Collider>())
    if (c->isActiveAndEnabled() && !c->entry_) impl_->AddCollider(*c);
  for (Joint* j : scene.FindObjectsOfType<Joint>())
    if (j->isActiveAndEnabled() && !j->entry_) impl_->AddJoint(*j);
}

PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vector3& g) {
  if (!Vec3::IsFinite(g)) {
    Debug::LogError("PhysicsWorld.gravity: not a finite vector");
    return;
  }
  impl_->gravity = g;
  for (auto& b : impl_->bodies) {
    b->body->setGravity(b->rb->useGravity() ? physics_detail::ToBt(g) : btVector3(0, 0, 0));
    // A sleeping body would not notice the new gravity until something else woke it.
    if (!b->rb->isKinematic()) b->body->activate(true);
  }
}

void PhysicsWorld::Apply(const PhysicsSettings& s) {
  setGravity(s.gravity);
  impl_->matrix = s.collisionMatrix;
  impl_->queriesHitTriggers = s.queriesHitTriggers;
  impl_->autoSyncTransforms = s.autoSyncTransforms;
  setDefaultSolverIterations(s.defaultSolverIterations);
  impl_->solverVelocityIterations = s.defaultSolverVelocityIterations;
  setSleepTime(s.sleepTime);
  // The matrix was replaced as a whole, so pairs formed under the old one must be filtered again.
  impl_->RefreshAllFilters();
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Debug::LogError("IgnoreLayerCollision: layer out of range (" + std::to_string(a) + ", " + std::to_string(b) + ")");
    return;
  }
  // Leaves early when nothing would change, since the refresh below re-adds every object.
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  if (ignore) {
    impl_->matrix[a] &= ~(1u << b);
    impl_->matrix[b] &= ~(1u << a);
  } else {
    impl_->matrix[a] |= 1u << b;
    impl_->matrix[b] |= 1u << a;
  }
  impl_->RefreshAllFilters();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !impl_->LayersCollide(a, b);
}

std::uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
  return layer >= 0 && layer < 32 ? impl_->matrix[layer] : 0;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  auto* ea = a.entry();
  auto* eb = b.entry();
  if (!ea || !eb || a.world_ != this || b.world_ != this) {
    Debug::LogError("IgnoreCollision: both colliders must be enabled in this world ('" + a.name() + "', '" +
                    b.name() + "')");
    return;
  }
  const auto key = ea->serial < eb->serial ? std::make_pair(ea->serial, eb->serial) : std::make_pair(eb->serial, ea->serial);
  const bool changed = ignore ? impl_->ignoredPairs.insert(key).second : impl_->ignoredPairs.erase(key) > 0;
  if (!changed) return;
  impl_->ReAdd(*ea);
  // Colliders of one body do not collide with each other, so one re-add is enough there. Two
  // without a body also compare equal, as null, but are separate objects and both need it.
  if (eb->body != ea->body || !eb->body) impl_->ReAdd(*eb);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  auto* ea = a.entry();
  auto* eb = b.entry();
  if (!ea || !eb) return false;
  const auto key = ea->serial < eb->serial ? std::make_pair(ea->serial, eb->serial) : std::make_pair(eb->serial, ea->serial);
  return impl_->ignoredPairs.count(key) > 0;
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::setQueriesHitTriggers(bool value) { impl_->queriesHitTriggers = value; }
bool PhysicsWorld::autoSyncTransforms() const { return impl_->autoSyncTransforms; }
void PhysicsWorld::setAutoSyncTransforms(bool value) { impl_->autoSyncTransforms = value; }
int PhysicsWorld::defaultSolverIterations() const { return impl_->solverIterations; }
void PhysicsWorld::setDefaultSolverIterations(int value) {
  // Kept here as well as in the solver, because TryCreateJoint compares a body's iteration count
  // with it.
  impl_->solverIterations = std::clamp(value, 1, 255);
  impl_->world.getSolverInfo().m_numIterations = impl_->solverIterations;
}

float PhysicsWorld::sleepTime() const { return impl_->sleepTime; }
void PhysicsWorld::setSleepTime(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    Debug::LogError("PhysicsWorld.sleepTime: must be a finite number of seconds, not negative");
    return;
  }
  impl_->sleepTime = seconds;
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::jointCount() const {
  std::size_t n = 0;
  // Counts the joints that have a constraint, so registered joints that are waiting or broken are
  // left out.
  for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
  return n;
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

void PhysicsWorld::Simulate(float dt) {
  // A callback that runs during a step could otherwise start another one inside it.
  if (impl_->inDispatch || impl_->inStep) {
    Debug::LogError("PhysicsWorld.Simulate: called from inside a physics step; ignored");
    return;
  }
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  impl_->Step(dt);
}

void PhysicsWorld::OnPhysicsStep() { Simulate(scene_.time().fixedDeltaTime()); }

// ---- facade ----

PhysicsWorld& Physics::Of(Scene& scene) {
  if (auto* w = scene.GetSystem<PhysicsWorld>()) return *w;
  // The first caller creates the world, whose constructor then takes in components that are
  // already enabled.
  return scene.AddSystem<PhysicsWorld>(scene);
}

PhysicsWorld& Physics::Of(const Component& component) { return Of(component.scene()); }

PhysicsWorld* Physics::Find(const Scene& scene) { return scene.GetSystem<PhysicsWorld>(); }

}  // namespace engine
