#include "game/windows/text_outline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/ui/vertex_helper.h"

namespace {

using engine::Color;
using engine::UIVertex;
using engine::VertexHelper;

struct TextOutlineTest : ::testing::Test {
  engine::Scene scene;
  TextOutline& outline = scene.CreateGameObject("Text").AddComponent<TextOutline>();

  // One character: a quad of two triangles, with a colour the outline must not keep.
  static VertexHelper Quad() {
    VertexHelper vh;
    const Color ink{0.2f, 0.4f, 0.6f, 0.5f};
    const UIVertex quad[4] = {{{0, 0, 7}, ink, {0, 0}}, {{0, 10, 7}, ink, {0, 1}}, {{10, 10, 7}, ink, {1, 1}}, {{10, 0, 7}, ink, {1, 0}}};
    vh.AddUIVertexQuad(quad);
    return vh;
  }
  static std::vector<UIVertex> Stream(const VertexHelper& vh) {
    std::vector<UIVertex> s;
    vh.GetUIVertexStream(s);
    return s;
  }
};

TEST_F(TextOutlineTest, OneCharacterBecomesEightTintedCopiesUnderTheText) {
  outline.color = {1.0f, 0.5f, 0.0f, 0.8f};
  outline.offset = 2;
  VertexHelper vh = Quad();
  const std::vector<UIVertex> source = Stream(vh);
  ASSERT_EQ(source.size(), 6u);
  outline.ModifyMesh(vh);
  const std::vector<UIVertex> out = Stream(vh);
  ASSERT_EQ(out.size(), 54u);

  // Copy i is shifted by (cos, sin) of i x 45 degrees: right first, up third, counter-clockwise.
  const float d = 2 * std::sqrt(0.5f);
  const float shifts[8][2] = {{2, 0}, {d, d}, {0, 2}, {-d, d}, {-2, 0}, {-d, -d}, {0, -2}, {d, -d}};
  const Color tint{1.0f, 128 / 255.0f, 0.0f, 204 / 255.0f};  // 8 bits a channel
  for (int copy = 0; copy < 8; ++copy)
    for (int v = 0; v < 6; ++v) {
      SCOPED_TRACE("copy " + std::to_string(copy) + " vertex " + std::to_string(v));
      const UIVertex& o = out[copy * 6 + v];
      EXPECT_NEAR(o.position.x, source[v].position.x + shifts[copy][0], 1e-5f);
      EXPECT_NEAR(o.position.y, source[v].position.y + shifts[copy][1], 1e-5f);
      EXPECT_EQ(o.position.z, 7);
      EXPECT_EQ(o.uv, source[v].uv);
      EXPECT_NEAR(o.color.r, tint.r, 1e-6f);
      EXPECT_NEAR(o.color.g, tint.g, 1e-6f);
      EXPECT_NEAR(o.color.b, tint.b, 1e-6f);
      EXPECT_NEAR(o.color.a, tint.a, 1e-6f);
    }
  // The text itself last, unchanged, so it is drawn on top.
  for (int v = 0; v < 6; ++v) {
    EXPECT_EQ(out[48 + v].position, source[v].position);
    EXPECT_EQ(out[48 + v].color, source[v].color);
  }
}

TEST_F(TextOutlineTest, EmptyMeshInactiveEffectAndZeroOffset) {
  VertexHelper empty;
  outline.ModifyMesh(empty);
  EXPECT_EQ(empty.currentVertCount(), 0);

  // With offset 0 every copy lies under the text.
  outline.offset = 0;
  VertexHelper vh = Quad();
  outline.ModifyMesh(vh);
  const std::vector<UIVertex> out = Stream(vh);
  ASSERT_EQ(out.size(), 54u);
  for (int i = 0; i < 54; ++i) EXPECT_EQ(out[i].position, out[48 + i % 6].position);

  // A rebuild starts from the mesh it is given, not from the last one kept.
  VertexHelper again = Quad();
  outline.ModifyMesh(again);
  EXPECT_EQ(again.currentVertCount(), 54);

  outline.setEnabled(false);
  VertexHelper untouched = Quad();
  outline.ModifyMesh(untouched);
  EXPECT_EQ(untouched.currentVertCount(), 4);
}

}  // namespace
