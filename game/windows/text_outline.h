// TextOutline: a mesh effect for UI text that draws the text's triangles eight more times, shifted
// by `offset` in the eight compass directions and tinted in `color`, behind the text itself, for an
// outline of fixed width. It runs only when the graphic's mesh is rebuilt.
#pragma once

#include <vector>

#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"

class TextOutline : public engine::BaseMeshEffect {
 public:
  static constexpr int amount = 8;

  engine::Color color = engine::Color::black();
  float offset = 2.0f;  // in the graphic's local units

  void ModifyMesh(engine::VertexHelper& vh) override;

  static void Reflect(engine::TypeBuilder<TextOutline>& t);

 private:
  // Kept across rebuilds so a rebuild does not allocate once they have grown.
  std::vector<engine::UIVertex> outlineVertexList;
  std::vector<engine::UIVertex> vertexList;
};
