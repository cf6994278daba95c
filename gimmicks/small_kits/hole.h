// The Hole kit: a hole that slides over the ground and cuts its outline out of the ground's
// collision mesh, so what stands over it falls through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/fwd.h"

namespace Hole {

// One closed path of a flat polygon.
struct PolygonPath {
  std::vector<engine::Vector2> points;
  static void Reflect(engine::TypeBuilder<PolygonPath>& t);
};

// A flat polygon in its object's x-y plane: path 0 is the outline, path 1 (when there is one) a
// hole in it. It collides with nothing itself; a ground's collision mesh is built from it.
class PolygonCollider2D : public engine::Component {
 public:
  std::vector<PolygonPath> paths;

  // A path's points in the 2D world (its object's x, y), or none.
  std::vector<engine::Vector2> WorldPath(std::size_t index) const;
  void SetPath(std::size_t index, std::vector<engine::Vector2> points);
  static void Reflect(engine::TypeBuilder<PolygonCollider2D>& t);
};

// Sits on the hole. Every physics step its x is held within [`min`, `max`]; when it has moved,
// its 2D outline is placed at (x, z) with its x and z scale × `initialScale`, copied into the ground polygon's
// hole path, and the ground's collision mesh (and the ground's drawn mesh, when it has a
// MeshFilter) is rebuilt from the polygon: the ground plane at the mesh collider's height, the
// polygon's x and y on the world's x and z.
class OnChangePosition : public engine::Component {
 public:
  engine::Ref<engine::Object> hole2DCollider;         // a PolygonCollider2D
  engine::Ref<engine::Object> ground2DCollider;       // a PolygonCollider2D: outline and hole
  engine::Ref<engine::Object> generatedMeshCollider;  // a MeshCollider on the ground
  engine::Ref<engine::Object> rigidbody;              // optional: the hole's body
  float initialScale = 0.5f;
  float min = 0, max = 0;
  std::shared_ptr<engine::Mesh> generatedMesh;  // the last mesh built
  int rebuilds = 0;                             // meshes built so far

  static void Reflect(engine::TypeBuilder<OnChangePosition>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  void Rebuild();
  bool ready_ = false;
  bool reported_ = false;
  std::uint32_t seenVersion_ = 0;
};

}  // namespace Hole
