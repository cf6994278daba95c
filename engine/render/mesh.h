// Mesh: triangles with per-vertex positions, normals, texture coordinates and colours; optional
// bone indices and bind poses (rigid skinning: one bone per vertex) and blend shapes.
//
// Front faces wind clockwise as seen from outside, as in the common left-handed engines.
// Procedural primitives match the usual sizes: box 1 m, sphere 1 m across, capsule 2 m tall and
// 1 m across, cylinder 2 m tall and 1 m across, cone 1 m tall and 1 m across, plane 10 m square
// facing +y, quad 1 m square facing -z.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/math.h"
#include "engine/render/bounds.h"

namespace engine {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

struct BlendShape {
  std::string name;
  std::vector<Vector3> deltaVertices;  // one per vertex, at weight 100
  std::vector<Vector3> deltaNormals;   // empty, or one per vertex
};

class Mesh : public Asset {
 public:
  Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh&) = delete;

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<std::uint32_t>& triangles() const { return triangles_; }
  // Index of the bone that moves each vertex; empty when not skinned.
  const std::vector<int>& boneIndices() const { return boneIndices_; }
  // Per bone: mesh space to the bone's space at bind time.
  const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
  const std::vector<BlendShape>& blendShapes() const { return blendShapes_; }

  // Setting vertices drops per-vertex data of another length.
  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetUVs(std::vector<Vector2> uv);
  void SetColors(std::vector<Color> c);
  // Indices must be below the vertex count; refused (logged) otherwise.
  void SetTriangles(std::vector<std::uint32_t> t);
  void SetBoneIndices(std::vector<int> b);
  void SetBindposes(std::vector<Matrix4x4> b);
  void AddBlendShape(BlendShape shape);
  void ClearBlendShapes();
  int GetBlendShapeIndex(std::string_view name) const;
  void Clear();

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

  // Local bounds; recomputed on SetVertices, settable for meshes whose vertices are set often.
  const Bounds& bounds() const { return bounds_; }
  void setBounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  void RecalculateNormals();

  // Unique for the process; bumped version on every change, so backends know when to upload.
  // Whether the mesh is a convex solid or a flat sheet, so it never shadows itself: set for the
  // primitives, cleared by any change of shape.
  bool convex() const { return convex_; }
  void MarkConvex() { convex_ = true; }

  std::uint64_t id() const { return id_; }
  std::uint64_t version() const { return version_; }

  // Appends another mesh's geometry moved by `m` (normals by its rotation and scale), optionally
  // tinted and bound to one bone.
  void Append(const Mesh& other, const Matrix4x4& m, const Color* tint = nullptr, int bone = -1);

 private:
  void Touch() { ++version_; }

  std::vector<Vector3> vertices_, normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<std::uint32_t> triangles_;
  std::vector<int> boneIndices_;
  std::vector<Matrix4x4> bindposes_;
  std::vector<BlendShape> blendShapes_;
  Bounds bounds_;
  bool convex_ = false;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

// A new mesh of the primitive (a fresh copy each call).
std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type);
// The shared unchanging mesh of the primitive; do not modify it.
const std::shared_ptr<Mesh>& SharedPrimitiveMesh(PrimitiveType type);

}  // namespace engine
