// Colliders: the shapes of the physics world.
//
// A collider belongs to the nearest enabled Rigidbody on its object or above it (several colliders
// make one compound body); without one it is static. Sizes are in the object's local space and
// scale with its transform (a sphere or a capsule's round part takes the largest scale of its axes).
// A trigger takes part in no solid contact; it reports overlaps through TriggerListener. At least
// one side of a trigger pair needs a rigid body; at least one side of a solid pair needs a dynamic
// (non-kinematic) one.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/fwd.h"

namespace engine {

// An axis-aligned box in world space.
struct Aabb {
  Vector3 min{0, 0, 0};
  Vector3 max{0, 0, 0};
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  Vector3 extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vector3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
};

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

template <class T>
struct ColliderReflection;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool value);
  // Friction coefficient and restitution; a pair uses the average of its two colliders.
  float friction() const { return friction_; }
  void setFriction(float value);
  float bounciness() const { return bounciness_; }
  void setBounciness(float value);

  // The body this collider belongs to, or null when static.
  Rigidbody* attachedRigidbody() const;
  // World bounds; empty (zero size at the object's position) while not in a world.
  Aabb bounds() const;
  // The point of this collider nearest to `point` (the point itself when inside); a mesh answers
  // for its convex hull.
  Vector3 ClosestPoint(const Vector3& point) const;

  physics_detail::ColliderEntry* entry() const { return entry_; }

  static void Reflect(TypeBuilder<Collider>& t);

 protected:
  Collider() = default;
  void OnEnable() override;
  void OnDisable() override;
  // The shape changed: rebuild it in the world.
  void ShapeChanged();
  // Closest point in the collider's own frame (origin at the shape's centre, object rotation),
  // with the object's scale already applied to the sizes.
  virtual Vector3 ClosestPointLocal(const Vector3& p, const Vector3& scale) const = 0;
  virtual Vector3 shapeCenter() const = 0;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;
  template <class T>
  friend struct ColliderReflection;

  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0;
  physics_detail::ColliderEntry* entry_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(const Vector3& c);
  Vector3 size() const { return size_; }
  void setSize(const Vector3& s);  // components are made non-negative
  static void Reflect(TypeBuilder<BoxCollider>& t);

 protected:
  Vector3 ClosestPointLocal(const Vector3& p, const Vector3& scale) const override;
  Vector3 shapeCenter() const override { return center_; }

 private:
  friend struct physics_detail::WorldImpl;
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(const Vector3& c);
  float radius() const { return radius_; }
  void setRadius(float r);
  static void Reflect(TypeBuilder<SphereCollider>& t);

 protected:
  Vector3 ClosestPointLocal(const Vector3& p, const Vector3& scale) const override;
  Vector3 shapeCenter() const override { return center_; }

 private:
  friend struct physics_detail::WorldImpl;
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

// A cylinder with round ends along `direction`; `height` includes both ends (never less than the
// diameter).
class CapsuleCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(const Vector3& c);
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  CapsuleDirection direction() const { return direction_; }
  void setDirection(CapsuleDirection d);
  static void Reflect(TypeBuilder<CapsuleCollider>& t);

 protected:
  Vector3 ClosestPointLocal(const Vector3& p, const Vector3& scale) const override;
  Vector3 shapeCenter() const override { return center_; }

 private:
  friend struct physics_detail::WorldImpl;
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

// A mesh given as plain vertex and triangle index arrays (three indices a triangle). On a rigid
// body, or when `convex` is set, the shape is the convex hull of the vertices; a static
// non-convex mesh collides with its triangles.
class MeshCollider final : public Collider {
 public:
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  // Replaces the mesh (also at run time). Indices out of range, or a count that is not a multiple
  // of three, are refused with a logged error.
  bool SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
  bool convex() const { return convex_; }
  void setConvex(bool value);
  static void Reflect(TypeBuilder<MeshCollider>& t);

 protected:
  Vector3 ClosestPointLocal(const Vector3& p, const Vector3& scale) const override;
  Vector3 shapeCenter() const override { return {0, 0, 0}; }

 private:
  friend struct physics_detail::WorldImpl;
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
  bool convex_ = false;
};

}  // namespace engine
