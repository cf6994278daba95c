/*
 * Builds an indexed triangle mesh and converts it to and from a flat list with three vertices per
 * triangle. Vertices go in before the triangles that use them, because AddTriangle checks indices
 * against the current count.
 */
#include "engine/ui/vertex_helper.h"

#include <string>

#include "engine/core/debug.h"

namespace engine {

void VertexHelper::AddTriangle(int a, int b, int c) {
  const int n = currentVertCount();
  // A bad index rejects the whole triangle, so indices_ keeps whole triples.
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
    Debug::LogError("VertexHelper.AddTriangle: index out of range (" + std::to_string(a) + ", " + std::to_string(b) +
                    ", " + std::to_string(c) + ") with " + std::to_string(n) + " vertices");
    return;
  }
  indices_.push_back(static_cast<std::uint32_t>(a));
  indices_.push_back(static_cast<std::uint32_t>(b));
  indices_.push_back(static_cast<std::uint32_t>(c));
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  const int start = currentVertCount();
  for (const UIVertex& v : quad) vertices_.push_back(v);
  // The two triangles share the diagonal from corner 0 to corner 2.
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  // One entry per index, so shared vertices are repeated: a quad's 4 vertices become 6.
  stream.reserve(indices_.size());
  for (std::uint32_t i : indices_) stream.push_back(vertices_[i]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  if (stream.size() % 3 != 0)
    Debug::LogError("VertexHelper.AddUIVertexTriangleStream: " + std::to_string(stream.size()) +
                    " vertices are not whole triangles; the rest is dropped");
  // Seven vertices give 6, two whole triangles.
  const std::size_t whole = stream.size() - stream.size() % 3;
  for (std::size_t i = 0; i < whole; ++i) {
    // Taken before the push, so it is the new vertex's own position.
    indices_.push_back(static_cast<std::uint32_t>(vertices_.size()));
    vertices_.push_back(stream[i]);
  }
}

}  // namespace engine
