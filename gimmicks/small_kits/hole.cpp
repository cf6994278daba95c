/*
 * Cuts a movable hole out of a ground mesh, working in a 2D plane whose x and y are the world's x
 * and z. The position and scale of the moving object place a 2D hole outline, which becomes the
 * second path of the ground polygon; the two paths are triangulated, and the result feeds both the
 * mesh collider and the visible mesh. FixedUpdate keeps the object within its x limits and
 * rebuilds after its transform has changed. None of this runs until Start has found the required
 * references valid.
 */
#include "gimmicks/small_kits/hole.h"

#include <algorithm>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "gimmicks/small_kits/polygon_mesh.h"

namespace Hole {

void PolygonPath::Reflect(engine::TypeBuilder<PolygonPath>& t) { t.Field("points", &PolygonPath::points); }

void PolygonCollider2D::Reflect(engine::TypeBuilder<PolygonCollider2D>& t) {
  t.Field("paths", &PolygonCollider2D::paths);
}

// Returns the path's points in world space with z dropped, or an empty list when there is no such
// path.
std::vector<engine::Vector2> PolygonCollider2D::WorldPath(std::size_t index) const {
  std::vector<engine::Vector2> out;
  if (index >= paths.size()) return out;
  for (const engine::Vector2& p : paths[index].points) {
    const engine::Vector3 w = transform().TransformPoint({p.x, p.y, 0});
    out.push_back({w.x, w.y});
  }
  return out;
}

void PolygonCollider2D::SetPath(std::size_t index, std::vector<engine::Vector2> points) {
  // Makes room for the index; paths added on the way to it stay empty.
  if (paths.size() <= index) paths.resize(index + 1);
  paths[index].points = std::move(points);
}

void OnChangePosition::Reflect(engine::TypeBuilder<OnChangePosition>& t) {
  t.Field("hole2DCollider", &OnChangePosition::hole2DCollider)
      .Field("ground2DCollider", &OnChangePosition::ground2DCollider)
      .Field("generatedMeshCollider", &OnChangePosition::generatedMeshCollider)
      .Field("rigidbody", &OnChangePosition::rigidbody)
      .Field("initialScale", &OnChangePosition::initialScale)
      .Field("min", &OnChangePosition::min)
      .Field("max", &OnChangePosition::max)
      .Check([](const OnChangePosition& h, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<PolygonCollider2D>(h.hole2DCollider, "hole2DCollider", out);
        engine::RequireRef<PolygonCollider2D>(h.ground2DCollider, "ground2DCollider", out);
        engine::RequireRef<engine::MeshCollider>(h.generatedMeshCollider, "generatedMeshCollider", out);
        engine::RequireRef<engine::Rigidbody>(h.rigidbody, "rigidbody", out, true);
        if (const auto* hole = engine::As<PolygonCollider2D>(h.hole2DCollider); hole && hole->paths.empty())
          out.push_back({"hole2DCollider", "has no path"});
        if (const auto* ground = engine::As<PolygonCollider2D>(h.ground2DCollider); ground && ground->paths.empty())
          out.push_back({"ground2DCollider", "has no outline"});
      });
}

void OnChangePosition::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // Left false when a field is broken, which keeps FixedUpdate idle.
  ready_ = true;
  Rebuild();
  // Records the state just built, so the first FixedUpdate does not build the same mesh again.
  seenVersion_ = transform().version();
}

void OnChangePosition::FixedUpdate() {
  if (!ready_) return;
  engine::Transform& t = transform();
  engine::Vector3 p = t.position();
  // std::clamp requires its low bound not to exceed its high one, so the limits are sorted first:
  // a min of 5 and a max of -5 still hold x between -5 and 5.
  const float held = std::clamp(p.x, std::min(min, max), std::max(min, max));
  if (held != p.x) {
    p.x = held;
    t.setPosition(p);
    if (auto* body = engine::As<engine::Rigidbody>(rigidbody)) {
      // The body is moved along with the transform and loses its velocity, so that physics does
      // not carry it on past the limit.
      body->setPosition(p);
      body->setVelocity({0, 0, 0});
    }
  }
  // The version is compared after the clamp, which may itself have moved the transform. An
  // unchanged version skips the triangulation and the mesh upload.
  if (t.version() == seenVersion_ || !(p.x > min || p.x < max)) return;
  Rebuild();
  seenVersion_ = t.version();
}

void OnChangePosition::Rebuild() {
  auto* hole = engine::As<PolygonCollider2D>(hole2DCollider);
  auto* ground = engine::As<PolygonCollider2D>(ground2DCollider);
  auto* collider = engine::As<engine::MeshCollider>(generatedMeshCollider);
  if (!hole || !ground || !collider) return;
  const engine::Transform& own = transform();
  const engine::Vector3 at = own.position();
  // An object at (3, 1, 5) puts the 2D hole at (3, 5, 0).
  hole->transform().setPosition({at.x, at.z, 0});
  // The 2D plane's y is the world's z, so the hole's z scale sizes the outline along it.
  const engine::Vector3 scale = own.localScale() * initialScale;
  hole->transform().setLocalScale({scale.x, scale.z, scale.y});
  std::vector<engine::Vector2> cut;
  for (const engine::Vector2& w : hole->WorldPath(0)) {
    // The outline goes from world space into the ground's local space because WorldPath applies
    // the ground's transform again when the path is read below.
    const engine::Vector3 l = ground->transform().InverseTransformPoint({w.x, w.y, 0});
    cut.push_back({l.x, l.y});
  }
  // Path 0 is the ground's outline and stays untouched; path 1 is replaced on each rebuild, so
  // earlier holes do not pile up.
  ground->SetPath(1, cut);

  const PolygonMesh flat = Triangulate(ground->WorldPath(0), ground->WorldPath(1));
  if (!flat.error.empty()) {
    // The ground keeps its last mesh; said once, as the hole may sit there for many steps.
    if (!reported_) engine::Debug::LogWarning(own.GetPath() + ": Hole.OnChangePosition: " + flat.error);
    reported_ = true;
    return;
  }
  // Cleared on success, so that a later failure is logged again.
  reported_ = false;
  const engine::Transform& g = collider->transform();
  const float height = g.position().y;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uvs;
  for (const engine::Vector2& p : flat.points) {
    // Lifts the flat point back into the world at the collider's height, then into the collider's
    // local space: (3, 5) at height 1 is the world point (3, 1, 5).
    vertices.push_back(g.InverseTransformPoint({p.x, height, p.y}));
    // The texture coordinates are the world x and z, so the texture stays in place on the ground
    // while the hole moves.
    uvs.push_back(p);
  }
  collider->SetMesh(vertices, flat.triangles);
  // Woken so that what rested over the new hole falls into it.
  for (engine::Rigidbody* body : scene().FindObjectsOfType<engine::Rigidbody>())
    if (!body->isKinematic() && body->IsSleeping()) body->WakeUp();
  ++rebuilds;

  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Hole.generatedMesh";
  mesh->SetVertices(vertices);
  mesh->SetNormals(std::vector<engine::Vector3>(vertices.size(), engine::kVectorUp));
  mesh->SetUVs(uvs);
  // Both windings, so the ground shows whichever way the renderer faces its triangles.
  std::vector<std::uint32_t> triangles;
  // The bound i + 2 leaves out an incomplete last triple. Two triangles, 6 indices, become 12
  // here.
  for (std::size_t i = 0; i + 2 < flat.triangles.size(); i += 3) {
    const auto a = static_cast<std::uint32_t>(flat.triangles[i]), b = static_cast<std::uint32_t>(flat.triangles[i + 1]),
               c = static_cast<std::uint32_t>(flat.triangles[i + 2]);
    triangles.insert(triangles.end(), {a, b, c, a, c, b});
  }
  mesh->SetTriangles(std::move(triangles));
  // A new mesh is made for each successful rebuild and shared with the filter, when the collider's
  // object has one; after a failed triangulation both keep the previous mesh.
  generatedMesh = mesh;
  if (auto* filter = collider->gameObject().GetComponent<engine::MeshFilter>()) filter->mesh = mesh;
}

}  // namespace Hole
