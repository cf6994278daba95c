#include "game/windows/text_outline.h"

#include "engine/core/type_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Vertex colours are 8 bits per channel on the device; the outline takes the quantised colour.
float To8Bit(float c) { return std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f) / 255.0f; }
}  // namespace

void TextOutline::ModifyMesh(engine::VertexHelper& vh) {
  if (!IsActive()) return;
  vertexList.clear();
  outlineVertexList.clear();
  vh.GetUIVertexStream(vertexList);
  const engine::Color tint{To8Bit(color.r), To8Bit(color.g), To8Bit(color.b), To8Bit(color.a)};
  outlineVertexList.reserve(vertexList.size() * (amount + 1));
  for (int i = 0; i < amount; ++i) {
    // Counter-clockwise from +x, 45 degrees apart.
    const float angle = static_cast<float>(i) * 45.0f * std::numbers::pi_v<float> / 180.0f;
    const float dx = std::cos(angle) * offset;
    const float dy = std::sin(angle) * offset;
    for (const engine::UIVertex& v : vertexList) {
      engine::UIVertex copy = v;
      copy.position.x += dx;
      copy.position.y += dy;
      copy.color = tint;
      outlineVertexList.push_back(copy);
    }
  }
  // The source last, so it is drawn over its copies.
  outlineVertexList.insert(outlineVertexList.end(), vertexList.begin(), vertexList.end());
  vh.Clear();
  vh.AddUIVertexTriangleStream(outlineVertexList);
}

void TextOutline::Reflect(engine::TypeBuilder<TextOutline>& t) {
  t.Field("color", &TextOutline::color).Field("offset", &TextOutline::offset);
}
