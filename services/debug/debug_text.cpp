/*
 * Builds its text as one mesh of quads: a background over the whole rectangle, then one quad for
 * each drawn character. SetText stores a string and marks the vertices dirty, and OnPopulateMesh
 * rebuilds the mesh from that string and the layout fields. Text is neither wrapped nor clipped to
 * the rectangle here.
 */
#include "services/debug/debug_text.h"

#include "engine/core/type_builder.h"
#include "engine/ui/rect_transform.h"

namespace Orvane::HyperCasual {

void DebugText::SetText(std::string text) {
  // The FPS view sets its text every frame while shown, so equal text returns before it costs a
  // mesh rebuild.
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}

void DebugText::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  const engine::RectTransform* rt = rectTransform();
  if (!rt) return;
  const engine::Rect r = rt->rect();
  auto quad = [&](float x0, float y0, float x1, float y1, engine::Vector2 uv0, engine::Vector2 uv1, engine::Color c) {
    const engine::UIVertex corners[4] = {{{x0, y0, 0}, c, {uv0.x, uv0.y}},
                                         {{x0, y1, 0}, c, {uv0.x, uv1.y}},
                                         {{x1, y1, 0}, c, {uv1.x, uv1.y}},
                                         {{x1, y0, 0}, c, {uv1.x, uv0.y}}};
    vh.AddUIVertexQuad(corners);
  };
  // Cell 127 is column 15, row 7, so its centre is u = 15.5 / 16 = 0.96875 and v = 1 - 7.5 / 16 =
  // 0.53125.
  const engine::Vector2 solid{kSolidU, kSolidV};
  quad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), solid, solid, backGroundColor);

  const float left = r.xMin() + margin;
  engine::Vector2 pen{left, r.yMax() - margin};
  for (const char ch : text_) {
    if (ch == '\n') {
      pen = {left, pen.y - lineHeight};
      continue;
    }
    const int code = static_cast<unsigned char>(ch);
    if (code > ' ') {
      const float column = static_cast<float>(code % 16), row = static_cast<float>(code / 16);
      // Rows count from the top while v grows upward: "A" is 65, column 1 and row 4, so u runs
      // from 0.0625 to 0.125 and v from 0.6875 to 0.75.
      const engine::Vector2 uvBottomLeft{column / 16, 1 - (row + 1) / 16};
      const engine::Vector2 uvTopRight{(column + 1) / 16, 1 - row / 16};
      quad(pen.x, pen.y - 2 * charWidth, pen.x + charWidth, pen.y, uvBottomLeft, uvTopRight, color_);
    }
    pen.x += charWidth + charSpace;
  }
}

void DebugText::Reflect(engine::TypeBuilder<DebugText>& t) {
  ReflectGraphic(t);
  t.Field("fontTexture", &DebugText::fontTexture)
      .Field("backGroundColor", &DebugText::backGroundColor)
      .Field("text", &DebugText::text_)
      .Field("charWidth", &DebugText::charWidth)
      .Field("charSpace", &DebugText::charSpace)
      .Field("lineHeight", &DebugText::lineHeight)
      .Field("margin", &DebugText::margin);
}

}  // namespace Orvane::HyperCasual
