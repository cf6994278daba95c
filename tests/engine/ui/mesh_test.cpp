/*
 * Checks how a graphic's mesh is built, changed by an effect, and rebuilt. RingEffect takes the
 * mesh as a triangle stream, writes back a larger one and keeps the input it saw, so a test can
 * tell both what reached it and whether it ran at all. The fixture's Frame drives the canvas pass,
 * after which the mesh and the drawn batches are read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_fixture.h"

namespace ui_testing {
namespace {

// Copies the triangle stream eight times around the original, tinted, then the original on top:
// the shape of a text outline effect.
class RingEffect : public BaseMeshEffect {
 public:
  float offset = 2;
  Color color = Color::black();
  // The input of the latest run. A test can clear it and see from its refilling that the mesh was
  // rebuilt.
  std::vector<UIVertex> seen;

  void ModifyMesh(VertexHelper& vh) override {
    // When inactive, the effect leaves the helper untouched, so the graphic keeps its plain mesh.
    if (!IsActive()) return;
    std::vector<UIVertex> in;
    vh.GetUIVertexStream(in);
    seen = in;
    std::vector<UIVertex> out;
    for (int i = 0; i < 8; ++i) {
      // Copy 0 moves right by offset, copy 2 up, and so on in steps of 45 degrees.
      const float a = i * 45 * Mathf::Deg2Rad;
      // The vertex is taken by value: `in` must stay unchanged, as each copy and the final
      // original start from it.
      for (UIVertex v : in) {
        v.position.x += std::cos(a) * offset;
        v.position.y += std::sin(a) * offset;
        v.color = color;
        out.push_back(v);
      }
    }
    out.insert(out.end(), in.begin(), in.end());
    // Without clearing, the new stream would be added to the vertices already in the helper.
    vh.Clear();
    vh.AddUIVertexTriangleStream(out);
  }
};

class MeshTest : public ::testing::Test, public UiFixture {};

TEST_F(MeshTest, AModifierSeesTheTriangleStreamAndChangesIt) {
  Canvas& canvas = AddCanvas("Canvas");
  Image& image = AddImage("Quad", canvas.transform(), {0, 0}, {100, 50}, false);
  image.setColor(Color::red());
  RingEffect& effect = image.gameObject().AddComponent<RingEffect>();
  Frame();

  // The quad's stream: two triangles, corners repeated.
  ASSERT_EQ(effect.seen.size(), 6u);
  EXPECT_EQ(effect.seen[0].position, Vector3(-50, -25, 0));
  EXPECT_EQ(effect.seen[2].position, Vector3(50, 25, 0));
  EXPECT_EQ(effect.seen[3].position, effect.seen[2].position);
  EXPECT_EQ(effect.seen[5].position, effect.seen[0].position);

  const UiMesh& mesh = image.mesh();
  // Eight copies and the original, nine times 6 vertices, make 54; the original begins at index 8
  // * 6 = 48.
  ASSERT_EQ(mesh.vertices.size(), 54u);
  ASSERT_EQ(mesh.indices.size(), 54u);
  // Copy 0 moves x from -50 to -48. Copy 2 begins at vertex 12 and moves y from -25 to -23.
  EXPECT_NEAR(mesh.vertices[0].position.x, -48, 1e-4) << "the first copy lies to the right";
  EXPECT_NEAR(mesh.vertices[12].position.y, -23, 1e-4) << "the third copy lies above";
  EXPECT_EQ(mesh.vertices[0].color, Color::black());
  EXPECT_EQ(mesh.vertices[48].color, Color::red()) << "the original comes last, on top";
  EXPECT_EQ(mesh.vertices[48].position, Vector3(-50, -25, 0));

  // Drawn in screen pixels around the centre (500, 1000).
  ASSERT_EQ(canvases.lastBatches().size(), 1u);
  EXPECT_NEAR(canvases.lastBatches()[0].vertices[48].position.x, 450, 1e-3);
  EXPECT_NEAR(canvases.lastBatches()[0].vertices[48].position.y, 975, 1e-3);
}

TEST_F(MeshTest, MeshesRebuildOnlyWhenSomethingChanged) {
  Canvas& canvas = AddCanvas("Canvas");
  Image& image = AddImage("Quad", canvas.transform(), {0, 0}, {100, 50}, false);
  RingEffect& effect = image.gameObject().AddComponent<RingEffect>();
  struct Step {
    const char* name;
    std::function<void()> change;
    bool rebuilds;
  };
  // The steps build on each other: "same colour again" needs the green set just before it, and
  // disabling the effect comes last because later steps could no longer use `seen`.
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"colour", [&] { image.setColor(Color::green()); }, true},
      {"same colour again", [&] { image.setColor(Color::green()); }, false},
      {"size", [&] { image.rectTransform()->sizeDelta = {10, 10}; }, true},
      {"move only", [&] { image.rectTransform()->anchoredPosition = {30, 0}; }, false},
      {"effect disabled", [&] { effect.setEnabled(false); }, true},
  };
  // Builds the mesh once, so that the first step starts from an up-to-date state.
  Frame();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    effect.seen.clear();
    s.change();
    Frame();
    // A disabled effect records nothing, so that rebuild is recognised by the plain quad's 4
    // vertices instead of 54.
    const bool rebuilt = !effect.seen.empty() || image.mesh().vertices.size() == 4;
    EXPECT_EQ(rebuilt, s.rebuilds);
    if (!s.rebuilds) {
      EXPECT_EQ(image.mesh().vertices.size(), 54u);
    }
  }
  EXPECT_EQ(image.mesh().vertices.size(), 4u) << "without the effect the plain quad is back";
}

TEST(VertexHelper, EmptyStreamStaysEmptyAndPartialTrianglesAreDropped) {
  VertexHelper vh;
  // Starts with two vertices in it to show that the call replaces the contents and does not
  // append.
  std::vector<UIVertex> stream{{}, {}};
  vh.GetUIVertexStream(stream);
  EXPECT_TRUE(stream.empty());
  // Four vertices hold one whole triangle; the fourth is left out.
  vh.AddUIVertexTriangleStream({UIVertex{}, UIVertex{}, UIVertex{}, UIVertex{}});
  EXPECT_EQ(vh.currentVertCount(), 3);
  EXPECT_EQ(vh.currentIndexCount(), 3);
}

}  // namespace
}  // namespace ui_testing
