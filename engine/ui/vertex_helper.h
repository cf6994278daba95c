// VertexHelper: the mesh a graphic builds, as indexed vertices, and the triangle-stream view mesh
// modifiers use (three vertices per triangle, no sharing).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/overlay.h"

namespace engine {

// A graphic's mesh in the graphic's local space (canvas units, origin at the pivot).
struct UiMesh {
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
};

class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddVert(Vector3 position, Color color, Vector2 uv) { vertices_.push_back({position, color, uv}); }
  void AddTriangle(int a, int b, int c);
  // Corners in order around the quad: triangles 0-1-2 and 2-3-0.
  void AddUIVertexQuad(const UIVertex (&quad)[4]);

  UIVertex PopulateUIVertex(int index) const { return vertices_.at(index); }
  void SetUIVertex(const UIVertex& v, int index) { vertices_.at(index) = v; }

  // Replaces `stream` with one vertex per triangle corner, in index order.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;
  // Appends a triangle stream (a multiple of three vertices) as unshared triangles.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  void FillMesh(UiMesh& mesh) const {
    mesh.vertices = vertices_;
    mesh.indices = indices_;
  }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine
