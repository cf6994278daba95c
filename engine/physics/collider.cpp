/*
 * Connects colliders to the Bullet world and answers geometric queries about them. Enabling a
 * collider enters it in its physics world, disabling takes it out, and in between entry_ and
 * world_ tie it to its Bullet objects. Shape setters reject non-finite input, store the value and
 * go through ShapeChanged, which rebuilds the world's copy if there is one. Closest-point queries
 * need only the transform and the stored sizes: the base class moves the point into the collider's
 * frame, the concrete shape solves it there, and the result is turned back to world space.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/detail/finite.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

using physics_detail::Finite;

namespace {

// Projects p onto the line through a and b and clamps the parameter to the segment. When both ends
// coincide, as for a capsule with no straight part, t stays 0 and a is returned instead of
// dividing by zero.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  const Vector3 ab = b - a;
  const float len2 = Vec3::Dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}
}  // namespace

// A friend of Collider, so it can name the private fields that each concrete type registers on its
// own builder.
template <class T>
struct ColliderReflection {
  static void Common(TypeBuilder<T>& t) {
    t.Field("isTrigger", &Collider::isTrigger_).Field("friction", &Collider::friction_).Field("bounciness", &Collider::bounciness_);
  }
};

Collider::~Collider() = default;

// The entry_ test keeps a collider that is already in the world from being added twice.
void Collider::OnEnable() {
  PhysicsWorld& world = Physics::Of(*this);
  if (!entry_) world.impl().AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->impl().RemoveCollider(*this);
}

// Outside a world there is nothing to rebuild, so a setter then just stores its value.
void Collider::ShapeChanged() {
  if (entry_) world_->impl().RebuildCollider(*entry_);
}

void Collider::setIsTrigger(bool value) {
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  if (entry_) {
    // Pairs are recorded as either trigger or solid, so those made under the old kind are ended
    // before the rebuild brings the collider back as the other kind.
    world_->impl().EndContactsOf(entry_->serial);
    ShapeChanged();
  }
}

void Collider::setFriction(float value) {
  if (!Finite(value, "Collider.friction", *this)) return;
  friction_ = std::max(value, 0.0f);
  // Solid colliders of a body are children of its shape and have no object of their own, hence the
  // second null test.
  if (entry_ && entry_->object) entry_->object->setFriction(friction_);
}

void Collider::setBounciness(float value) {
  if (!Finite(value, "Collider.bounciness", *this)) return;
  bounciness_ = std::clamp(value, 0.0f, 1.0f);
  if (entry_ && entry_->object) entry_->object->setRestitution(bounciness_);
}

Rigidbody* Collider::attachedRigidbody() const {
  // While in the world, the body the collider was attached to is the answer, and the hierarchy is
  // not searched.
  if (entry_) return entry_->body ? entry_->body->rb : nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) return rb->enabled() ? rb : nullptr;
  return nullptr;
}

Aabb Collider::bounds() const {
  Aabb out;
  if (!entry_) {
    out.min = out.max = transform().position();
    return out;
  }
  // The pose comes from the transform as it is now, not from the Bullet object, so a move not yet
  // synced already shows in the bounds.
  const btTransform frame(ToBt(transform().rotation()), ToBt(transform().TransformPoint(shapeCenter())));
  btVector3 lo, hi;
  entry_->shape->getAabb(frame, lo, hi);
  // Box, sphere and capsule bounds are exact; a hull's include its small margin.
  out.min = FromBt(lo);
  out.max = FromBt(hi);
  return out;
}

// Works in a frame with its origin at the shape's centre and the object's rotation but no scale,
// which is passed separately. For an unrotated unit box centred at (10, 0, 0), the point (13, 0,
// 0) becomes (3, 0, 0), is clamped to (0.5, 0, 0) and returns as (10.5, 0, 0).
Vector3 Collider::ClosestPoint(const Vector3& point) const {
  const Transform& t = transform();
  const Vector3 centre = t.TransformPoint(shapeCenter());
  const Quaternion rot = t.rotation();
  const Vector3 local = glm::inverse(rot) * (point - centre);
  // A mirrored object has negative scale; abs keeps half extents and radii from turning negative,
  // which would invert the clamp limits.
  return centre + rot * ClosestPointLocal(local, glm::abs(t.lossyScale()));
}

void Collider::Reflect(TypeBuilder<Collider>& t) { ColliderReflection<Collider>::Common(t); }

// ---- box ----

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  ColliderReflection<BoxCollider>::Common(t);
  t.Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}

void BoxCollider::setCenter(const Vector3& c) {
  if (!Finite(c, "BoxCollider.center", *this)) return;
  center_ = c;
  ShapeChanged();
}

void BoxCollider::setSize(const Vector3& s) {
  if (!Finite(s, "BoxCollider.size", *this)) return;
  size_ = glm::abs(s);
  ShapeChanged();
}

Vector3 BoxCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
  const Vector3 he = size_ * scale * 0.5f;
  return glm::clamp(p, -he, he);
}

// ---- sphere ----

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  ColliderReflection<SphereCollider>::Common(t);
  t.Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
}

void SphereCollider::setCenter(const Vector3& c) {
  if (!Finite(c, "SphereCollider.center", *this)) return;
  center_ = c;
  ShapeChanged();
}

void SphereCollider::setRadius(float r) {
  if (!Finite(r, "SphereCollider.radius", *this)) return;
  radius_ = std::abs(r);
  ShapeChanged();
}

Vector3 SphereCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
  const float r = radius_ * std::max({scale.x, scale.y, scale.z});
  const float d = Vec3::Magnitude(p);
  // As r is never negative here, d = 0 takes the first branch and the division is never by zero.
  // With r = 1.5, a point at (0, 6, 0) is scaled by 0.25 to (0, 1.5, 0).
  return d <= r ? p : p * (r / d);
}

// ---- capsule ----

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  ColliderReflection<CapsuleCollider>::Common(t);
  t.Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::setCenter(const Vector3& c) {
  if (!Finite(c, "CapsuleCollider.center", *this)) return;
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  if (!Finite(r, "CapsuleCollider.radius", *this)) return;
  radius_ = std::abs(r);
  ShapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  if (!Finite(h, "CapsuleCollider.height", *this)) return;
  height_ = std::abs(h);
  ShapeChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection d) {
  direction_ = d;
  ShapeChanged();
}

// Finds the nearest point c on the core segment, then goes at most r from it towards p. With
// radius 0.5, height 2, unit scale and direction Y, half is 0.5; p = (2, 2, 0) gives c = (0, 0.5,
// 0), d = 2.5 and the result (0.4, 0.8, 0).
Vector3 CapsuleCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
  const int axis = static_cast<int>(direction_);
  const float r = radius_ * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  // A height below the diameter would make this negative; at 0 the segment shrinks to a point and
  // the capsule acts as a sphere.
  const float half = std::max(height_ * scale[axis] * 0.5f - r, 0.0f);
  Vector3 a(0, 0, 0), b(0, 0, 0);
  a[axis] = -half;
  b[axis] = half;
  const Vector3 c = ClosestOnSegment(p, a, b);
  const float d = Vec3::Distance(p, c);
  return d <= r ? p : c + (p - c) * (r / d);
}

// ---- mesh ----

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  ColliderReflection<MeshCollider>::Common(t);
  t.Field("vertices", &MeshCollider::vertices_).Field("triangles", &MeshCollider::triangles_).Field("convex", &MeshCollider::convex_);
}

// Everything is checked before either member is assigned, so a refused mesh leaves the old one and
// its shape untouched. Two empty arrays pass and clear the mesh.
bool MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
  if (triangles.size() % 3 != 0) {
    Debug::LogError("MeshCollider.SetMesh: " + std::to_string(triangles.size()) +
                    " indices is not a whole number of triangles on '" + transform().GetPath() + "'");
    return false;
  }
  for (int i : triangles)
    if (i < 0 || i >= static_cast<int>(vertices.size())) {
      Debug::LogError("MeshCollider.SetMesh: index " + std::to_string(i) + " out of range of " +
                      std::to_string(vertices.size()) + " vertices on '" + transform().GetPath() + "'");
      return false;
    }
  for (const Vector3& v : vertices)
    if (!Finite(v, "MeshCollider.SetMesh", *this)) return false;
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  ShapeChanged();
  return true;
}

void MeshCollider::setConvex(bool value) {
  if (convex_ == value) return;
  convex_ = value;
  ShapeChanged();
}

Vector3 MeshCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
  // Against the scaled convex hull, by GJK between the hull and the point.
  if (vertices_.empty()) return {0, 0, 0};
  // The hull is built anew on each call, with the scale baked into its points, so the cost grows
  // with the vertex count.
  std::vector<btVector3> pts;
  pts.reserve(vertices_.size());
  for (const Vector3& v : vertices_) pts.push_back(ToBt(v * scale));
  // Bullet takes a pointer to the first scalar and a byte stride; taking pts[0] relies on the
  // empty case having returned above.
  btConvexHullShape hull(&pts[0].x(), static_cast<int>(pts.size()), sizeof(btVector3));
  // The default margin would push the surface out past the vertices and shift the answer.
  hull.setMargin(0);
  // A sphere of radius zero stands in for the query point.
  btSphereShape probe(0);
  btVoronoiSimplexSolver simplex;
  btGjkPairDetector gjk(&hull, &probe, &simplex, nullptr);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA.setIdentity();
  in.m_transformB.setIdentity();
  in.m_transformB.setOrigin(ToBt(p));
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  // No result, or a distance of zero or less, is taken as p touching or lying inside the hull, so
  // p is its own closest point.
  if (!out.m_hasResult || out.m_distance <= 0) return p;
  // The collector gives the point on B (the probe) and the normal from A to B.
  return FromBt(out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance);
}

}  // namespace engine
