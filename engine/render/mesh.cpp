/*
 * Stores indexed triangle geometry and builds the standard primitives. The setters take over whole
 * arrays, and each change they accept raises a version number kept beside a process-wide id, so a
 * holder of uploaded data can tell when it is stale. Positions come first, because triangles and
 * blend shapes are checked against the vertex count at the time of the call. Primitives take the
 * same route: shape functions fill a scratch builder, which settles the winding and hands its
 * arrays to a new mesh that is then marked convex. Later changes to vertices or triangles drop
 * that mark.
 */
#include "engine/render/mesh.h"

#include <array>
#include <cmath>

#include "engine/core/debug.h"

namespace engine {

namespace {
// Increments before returning, so ids start at 1.
std::uint64_t NextMeshId() {
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

// The copy takes the geometry but gets its own id, and its version starts again at 1, so data
// cached under the source's id is not mistaken for the copy's.
Mesh::Mesh(const Mesh& o)
    : Asset(),
      name(o.name),
      vertices_(o.vertices_),
      normals_(o.normals_),
      uv_(o.uv_),
      colors_(o.colors_),
      triangles_(o.triangles_),
      boneIndices_(o.boneIndices_),
      bindposes_(o.bindposes_),
      blendShapes_(o.blendShapes_),
      bounds_(o.bounds_),
      convex_(o.convex_),
      id_(NextMeshId()) {}

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  const std::size_t n = vertices_.size();
  // A channel survives when its length still matches: replacing 4 vertices with 4 others keeps the
  // normals, replacing them with 6 empties them. Triangles and blend shapes are not touched, so
  // set them again after a change of count.
  if (normals_.size() != n) normals_.clear();
  if (uv_.size() != n) uv_.clear();
  if (colors_.size() != n) colors_.clear();
  if (boneIndices_.size() != n) boneIndices_.clear();
  RecalculateBounds();
  convex_ = false;
  Touch();
}

// Leaves the convex mark alone, as do the UV, colour and bone setters below, because none of them
// changes the shape.
void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  Touch();
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  Touch();
}
void Mesh::SetColors(std::vector<Color> c) {
  colors_ = std::move(c);
  Touch();
}

// Checks against the current vertices, so call SetVertices first. A refused list leaves the old
// triangles and the version as they were; an empty list passes and removes all triangles.
void Mesh::SetTriangles(std::vector<std::uint32_t> t) {
  if (t.size() % 3 != 0) {
    Debug::LogError("Mesh.SetTriangles: " + std::to_string(t.size()) + " indices do not make whole triangles");
    return;
  }
  for (std::uint32_t i : t)
    if (i >= vertices_.size()) {
      Debug::LogError("Mesh.SetTriangles: index " + std::to_string(i) + " is out of the " +
                      std::to_string(vertices_.size()) + " vertices");
      return;
    }
  triangles_ = std::move(t);
  convex_ = false;
  Touch();
}

void Mesh::SetBoneIndices(std::vector<int> b) {
  boneIndices_ = std::move(b);
  Touch();
}
void Mesh::SetBindposes(std::vector<Matrix4x4> b) {
  bindposes_ = std::move(b);
  Touch();
}

void Mesh::AddBlendShape(BlendShape shape) {
  if (shape.deltaVertices.size() != vertices_.size()) {
    Debug::LogError("Mesh.AddBlendShape: '" + shape.name + "' has " + std::to_string(shape.deltaVertices.size()) +
                    " deltas for " + std::to_string(vertices_.size()) + " vertices");
    return;
  }
  blendShapes_.push_back(std::move(shape));
  // Offsetting vertices can dent a convex shape, so the mark goes as soon as a blend shape exists.
  convex_ = false;
  Touch();
}

void Mesh::ClearBlendShapes() {
  blendShapes_.clear();
  Touch();
}

// Linear search: among duplicate names the first one added wins, and -1 means no match.
int Mesh::GetBlendShapeIndex(std::string_view n) const {
  for (std::size_t i = 0; i < blendShapes_.size(); ++i)
    if (blendShapes_[i].name == n) return static_cast<int>(i);
  return -1;
}

// Name and id stay, so holders see the same mesh, now empty, at a higher version.
void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  boneIndices_.clear();
  bindposes_.clear();
  blendShapes_.clear();
  bounds_ = {};
  convex_ = false;
  Touch();
}

// Does not raise the version itself; the methods here that call it do so afterwards.
void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex, not from zero, keeps the origin out of the box when the mesh lies
  // away from it.
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0));
  // Written as t + 2 < size because size - 2 would wrap around on an empty unsigned size.
  for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const std::uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    // The cross product is left unnormalised on purpose: its length is twice the triangle's area,
    // so large triangles weigh more in the shared vertex normals. Its operand order matches
    // Builder::Tri, which keeps both agreed on the outward side.
    const Vector3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    n[a] += f;
    n[b] += f;
    n[c] += f;
  }
  for (Vector3& v : n) v = Vec3::Normalized(v);
  normals_ = std::move(n);
  Touch();
}

// Adds the other mesh's vertices and triangles only; its bone indices, bind poses and blend shapes
// are not carried over.
void Mesh::Append(const Mesh& o, const Matrix4x4& m, const Color* tint, int bone) {
  const std::size_t base = vertices_.size();
  const std::size_t n = o.vertices_.size();
  // The inverse transpose keeps normals perpendicular under uneven scale, where the plain matrix
  // would tilt them. It needs an invertible 3x3 part, so no axis may be scaled to zero.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  // Keep per-vertex channels aligned: fill what either side lacks.
  normals_.resize(base, Vector3(0, 1, 0));
  uv_.resize(base, Vector2(0));
  colors_.resize(base, Color::white());
  // Binding the new part makes the whole mesh skinned, so vertices already present without a bone
  // go to bone 0. An unskinned mesh appended with bone -1 stays unskinned.
  if (bone >= 0 || !boneIndices_.empty()) boneIndices_.resize(base, 0);
  for (std::size_t i = 0; i < n; ++i) {
    vertices_.push_back(Vector3(m * Vector4(o.vertices_[i], 1)));
    normals_.push_back(i < o.normals_.size() ? Vec3::Normalized(nm * o.normals_[i]) : Vector3(0, 1, 0));
    uv_.push_back(i < o.uv_.size() ? o.uv_[i] : Vector2(0));
    Color c = i < o.colors_.size() ? o.colors_[i] : Color::white();
    if (tint) c = {c.r * tint->r, c.g * tint->g, c.b * tint->b, c.a * tint->a};
    colors_.push_back(c);
    // The test on bone is still needed here: when the mesh started empty, the resize above left
    // the array empty too.
    if (!boneIndices_.empty() || bone >= 0) boneIndices_.push_back(bone >= 0 ? bone : 0);
  }
  // Indices shift past the vertices already present: with 4 of them, the other mesh's triangle 0,
  // 1, 2 becomes 4, 5, 6.
  for (std::uint32_t i : o.triangles_) triangles_.push_back(static_cast<std::uint32_t>(base + i));
  RecalculateBounds();
  convex_ = false;
  Touch();
}

// ---- primitives ----

namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 16;     // pole to pole on spheres

// Scratch arrays for one mesh. Add keeps the three vertex channels the same length, and the index
// it returns is what Tri and QuadTris expect.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> t;

  std::uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& tex) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(tex);
    return static_cast<std::uint32_t>(v.size() - 1);
  }
  // Adds a triangle wound clockwise as seen from the side its vertex normals point to.
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vector3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
    // Orients by the corner normals, so callers may pass corners in either order, but the vertices
    // must have been added with outward normals first.
    if (glm::dot(f, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    t.insert(t.end(), {a, b, c});
  }
  // Corners must run around the edge of the quad, since it is split along the a-c diagonal.
  void QuadTris(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  std::shared_ptr<Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    // Order matters: triangles are validated against the vertices, and both setters clear the
    // convex mark, so MarkConvex comes last. The arrays are moved out, leaving the builder spent.
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(t));
    m->MarkConvex();
    return m;
  }
};

void BoxFaces(Builder& b) {
  const std::array<Vector3, 6> normals{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (const Vector3& nrm : normals) {
    // The helper axis must not be parallel to the normal, or the cross product below would be
    // zero; hence x for the top and bottom faces and y for the others.
    const Vector3 u = std::abs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 w = glm::cross(nrm, u);
    const Vector3 c = nrm * 0.5f;
    // Each face gets its own four corners, 24 in all, so edges stay sharp. For normal (1, 0, 0)
    // this first corner is (0.5, -0.5, -0.5).
    const std::uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
    const std::uint32_t i1 = b.Add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
    const std::uint32_t i2 = b.Add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
    const std::uint32_t i3 = b.Add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
    b.QuadTris(i0, i1, i2, i3);
  }
}

// Latitude rings from the north pole (ring 0) to the south pole (ring `rings`); the upper half is
// raised by `stretch` and the lower half lowered by it, with the equator ring doubled when
// stretch > 0 (capsules).
void Sphere(Builder& b, float radius, float stretch) {
  std::vector<float> lats;
  std::vector<float> offsets;
  for (int r = 0; r <= kRings; ++r) {
    const float lat = Mathf::PI * r / kRings;
    // Two rows at the same latitude but different heights form the straight wall. With radius and
    // stretch 0.5 they sit at y = 0.5 and -0.5 and the poles at 1 and -1; the capsule has 18 rows,
    // the sphere 17.
    if (stretch > 0 && r == kRings / 2) {
      lats.push_back(lat);
      offsets.push_back(stretch);
      lats.push_back(lat);
      offsets.push_back(-stretch);
      continue;
    }
    lats.push_back(lat);
    offsets.push_back(r < kRings / 2 ? stretch : -stretch);
  }
  const int rows = static_cast<int>(lats.size());
  const std::uint32_t base = static_cast<std::uint32_t>(b.v.size());
  for (int r = 0; r < rows; ++r) {
    // Runs one past the last segment: the seam column is stored twice, with u = 0 and u = 1, so
    // the texture does not run backwards across the final segment.
    for (int s = 0; s <= kSegments; ++s) {
      const float lon = 2 * Mathf::PI * s / kSegments;
      const Vector3 dir(std::sin(lats[r]) * std::cos(lon), std::cos(lats[r]), std::sin(lats[r]) * std::sin(lon));
      b.Add(dir * radius + Vector3(0, offsets[r], 0), dir,
            {static_cast<float>(s) / kSegments, 1.0f - static_cast<float>(r) / (rows - 1)});
    }
  }
  const int stride = kSegments + 1;
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const std::uint32_t a = base + r * stride + s, c = base + (r + 1) * stride + s;
      // All vertices of a pole row share one position, so a quad there would include a triangle of
      // zero area.
      if (r == 0) {
        b.Tri(a, c + 1, c);  // north cap: one triangle per segment
      } else if (r + 1 == rows - 1) {
        b.Tri(a, a + 1, c);  // south cap
      } else {
        b.QuadTris(a, a + 1, c + 1, c);
      }
    }
  }
}

// Uses its own rim vertices, because the side's normals point outwards while these must face
// straight up or down.
void Cap(Builder& b, float y, float radius, float facing) {
  const Vector3 nrm(0, facing, 0);
  const std::uint32_t centre = b.Add({0, y, 0}, nrm, {0.5f, 0.5f});
  const std::uint32_t first = static_cast<std::uint32_t>(b.v.size());
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2 * Mathf::PI * s / kSegments;
    b.Add({std::cos(a) * radius, y, std::sin(a) * radius}, nrm, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < kSegments; ++s) b.Tri(centre, first + s, first + s + 1);
}

std::shared_ptr<Mesh> Build(PrimitiveType type) {
  Builder b;
  switch (type) {
    case PrimitiveType::Box:
      BoxFaces(b);
      return b.Finish("Box");
    case PrimitiveType::Sphere:
      Sphere(b, 0.5f, 0);
      return b.Finish("Sphere");
    case PrimitiveType::Capsule:
      Sphere(b, 0.5f, 0.5f);
      return b.Finish("Capsule");
    case PrimitiveType::Cylinder: {
      for (int s = 0; s <= kSegments; ++s) {
        const float a = 2 * Mathf::PI * s / kSegments;
        const Vector3 dir(std::cos(a), 0, std::sin(a));
        b.Add(dir * 0.5f + Vector3(0, 1, 0), dir, {static_cast<float>(s) / kSegments, 1});
        b.Add(dir * 0.5f + Vector3(0, -1, 0), dir, {static_cast<float>(s) / kSegments, 0});
      }
      // Even indices are the top rim and odd ones the bottom, so segment 0 joins 0, 2, 3, 1. This
      // relies on the side being added to an empty builder, before the caps.
      for (int s = 0; s < kSegments; ++s) b.QuadTris(2 * s, 2 * s + 2, 2 * s + 3, 2 * s + 1);
      Cap(b, 1, 0.5f, 1);
      Cap(b, -1, 0.5f, -1);
      return b.Finish("Cylinder");
    }
    case PrimitiveType::Cone: {
      // Side normals lean up by the slope (radius 0.5 over height 1).
      const float slope = std::atan2(0.5f, 1.0f);
      for (int s = 0; s <= kSegments; ++s) {
        const float a = 2 * Mathf::PI * s / kSegments;
        const Vector3 nrm = Vec3::Normalized(Vector3(std::cos(a) * std::cos(slope), std::sin(slope),
                                                     std::sin(a) * std::cos(slope)));
        b.Add({std::cos(a) * 0.5f, -0.5f, std::sin(a) * 0.5f}, nrm, {static_cast<float>(s) / kSegments, 0});
        // The apex is repeated for each column so that every copy can carry its own side normal.
        b.Add({0, 0.5f, 0}, nrm, {static_cast<float>(s) / kSegments, 1});
      }
      for (int s = 0; s < kSegments; ++s) b.Tri(2 * s, 2 * s + 2, 2 * s + 1);
      Cap(b, -0.5f, 0.5f, -1);
      return b.Finish("Cone");
    }
    case PrimitiveType::Plane: {
      constexpr int kCells = 10;
      for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
          b.Add({5.0f - x, 0, 5.0f - z}, {0, 1, 0}, {static_cast<float>(x) / kCells, static_cast<float>(z) / kCells});
      for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
          // Rows hold 11 vertices, so cell 0 uses 0, 1, 12 and 11.
          const std::uint32_t a = z * (kCells + 1) + x;
          b.QuadTris(a, a + 1, a + kCells + 2, a + kCells + 1);
        }
      return b.Finish("Plane");
    }
    case PrimitiveType::Quad: {
      const Vector3 nrm(0, 0, -1);
      b.Add({-0.5f, -0.5f, 0}, nrm, {0, 0});
      b.Add({0.5f, -0.5f, 0}, nrm, {1, 0});
      b.Add({0.5f, 0.5f, 0}, nrm, {1, 1});
      b.Add({-0.5f, 0.5f, 0}, nrm, {0, 1});
      b.QuadTris(0, 1, 2, 3);
      return b.Finish("Quad");
    }
  }
  // Reached only by a value outside the enumerators; gives a mesh without vertices, not null.
  return b.Finish("Empty");
}

}  // namespace

std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type) { return Build(type); }

const std::shared_ptr<Mesh>& SharedPrimitiveMesh(PrimitiveType type) {
  // One slot per enumerator, indexed by its value, so a new primitive type needs a larger array.
  // Slots fill on first use and the returned reference points into this array.
  static std::array<std::shared_ptr<Mesh>, 7> shared;
  auto& m = shared[static_cast<std::size_t>(type)];
  if (!m) m = Build(type);
  return m;
}

}  // namespace engine
