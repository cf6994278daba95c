// The canvas pass keeps its walk and its batches between frames; whatever changes, the next frame
// must draw exactly what a pass with nothing kept draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/engine/ui/ui_fixture.h"

namespace ui_testing {
namespace {

// Sets up the scene that two passes are compared on: canvases, which lives through the whole test
// and keeps its results, and the one FreshPass makes on the spot. A test changes the scene through
// the pointers below, calls Frame and expects the same batches from both.
class CanvasPassTest : public ::testing::Test, public UiFixture {
 protected:
  // Two root canvases, a nested canvas that may sort on its own, images at each level.
  CanvasPassTest() {
    back = &AddCanvas("Back", 0);
    front = &AddCanvas("Front", 1);
    panel = &AddRect("Panel", back->transform(), {0, 100}, {400, 300});
    left = &AddImage("Left", panel->transform(), {-100, 0}, {80, 80}, false);
    right = &AddImage("Right", panel->transform(), {100, 0}, {80, 80}, false);
    GameObject& nestedObject = AddRect("Nested", back->transform(), {0, -300}, {200, 200});
    nested = &nestedObject.AddComponent<Canvas>();
    inner = &AddImage("Inner", nestedObject.transform(), {0, 0}, {50, 50}, false);
    badge = &AddImage("Badge", front->transform(), {200, 200}, {60, 60}, false);
    // Differing colours make the vertex comparison notice when images are drawn in the wrong order
    // or from old data.
    left->setColor(Color::red());
    inner->setColor(Color::green());
    badge->setColor(Color::blue());
  }

  // What a pass that keeps nothing draws from the scene as it is now.
  std::vector<OverlayBatch> FreshPass() {
    // Built directly on the scene and dropped on return, so it has no earlier frame to draw from;
    // the batches are returned by value and outlive it.
    CanvasSystem fresh(scene);
    fresh.Update();
    return fresh.lastBatches();
  }

  // These pointers do not own their objects. A change that destroys badge or right leaves its
  // pointer dangling, so entries that use them must come before it in the list of changes.
  Canvas* back = nullptr;
  Canvas* front = nullptr;
  Canvas* nested = nullptr;
  GameObject* panel = nullptr;
  Image* left = nullptr;
  Image* right = nullptr;
  Image* inner = nullptr;
  Image* badge = nullptr;
};

// Compares exactly, without tolerance, so kept geometry may not drift from a rebuilt one. The
// ASSERTs on sizes guard the indexing below them; a failed one leaves this helper only, and the
// caller carries on with its next change.
void ExpectSameBatches(const std::vector<OverlayBatch>& got, const std::vector<OverlayBatch>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t b = 0; b < want.size(); ++b) {
    SCOPED_TRACE("batch " + std::to_string(b));
    EXPECT_EQ(got[b].texture, want[b].texture);
    EXPECT_EQ(got[b].indices, want[b].indices);
    ASSERT_EQ(got[b].vertices.size(), want[b].vertices.size());
    for (std::size_t v = 0; v < want[b].vertices.size(); ++v) {
      EXPECT_EQ(got[b].vertices[v].position, want[b].vertices[v].position) << "vertex " << v;
      EXPECT_EQ(got[b].vertices[v].color, want[b].vertices[v].color) << "vertex " << v;
      EXPECT_EQ(got[b].vertices[v].uv, want[b].vertices[v].uv) << "vertex " << v;
    }
  }
}

TEST_F(CanvasPassTest, AKeptPassDrawsWhatAFreshPassDrawsAfterEveryChange) {
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  auto texture = std::make_shared<Texture>();
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  // The scene is not reset between entries, so each change acts on the result of those before it.
  // Enabling and activating again need their counterparts first, and the nested canvas's order
  // needs overrideSorting from an earlier entry.
  const Change changes[] = {
      {"nothing", [] {}},
      {"an image's anchored position", [&] { left->rectTransform()->anchoredPosition = {-120, 30}; }},
      {"a parent's size (children re-laid out)", [&] { panel->GetComponent<RectTransform>()->sizeDelta = {600, 300}; }},
      {"a parent's scale set by hand, as animation does", [&] { panel->transform().setLocalScale({0.5f, 2, 1}); }},
      {"a tint", [&] { right->setTint({1, 1, 1, 0.25f}); }},
      {"a colour (the mesh is rebuilt)", [&] { right->setColor(Color::yellow()); }},
      {"a texture", [&] { left->setSprite(sprite); }},
      {"an image disabled", [&] { left->setEnabled(false); }},
      {"an image enabled again", [&] { left->setEnabled(true); }},
      {"a subtree deactivated", [&] { panel->SetActive(false); }},
      {"a subtree activated again", [&] { panel->SetActive(true); }},
      {"siblings reordered", [&] { right->transform().SetAsFirstSibling(); }},
      {"root canvases' sorting swapped", [&] { back->sortingOrder = 2; }},
      {"a nested canvas sorting on its own", [&] {
         // By now the roots sort at 2 and 1, so 5 is above both; the next entry's -1 puts the
         // canvas below both.
         nested->overrideSorting = true;
         nested->sortingOrder = 5;
       }},
      {"a nested canvas's order", [&] { nested->sortingOrder = -1; }},
      {"a nested canvas disabled", [&] { nested->setEnabled(false); }},
      {"an image moved to the other canvas", [&] { inner->transform().SetParent(&front->transform(), false); }},
      {"an image added", [&] { AddImage("Late", front->transform(), {-200, -200}, {30, 30}, false).setColor(Color::gray()); }},
      {"an image's component destroyed", [&] { scene.Destroy(*badge); }},
      {"an object destroyed", [&] { scene.Destroy(right->gameObject()); }},
      {"the screen resized", [&] { input.SetScreenSize({800, 1200}); }},
  };
  // Gives the pass something to keep; without it the first entry would be compared with a pass
  // that is itself fresh.
  Frame();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    Frame();  // destruction happens at its end: the next frame is the first without the object
    Frame();
    ExpectSameBatches(canvases.lastBatches(), FreshPass());
  }
}

// Changes inside one frame, before the pass, are drawn in that same frame.
TEST_F(CanvasPassTest, AChangeIsDrawnInTheFrameItIsMade) {
  Frame();
  // Back has the lower sorting order, so its images are in the first batch. One more image there
  // adds one quad, four vertices, after a single Frame.
  const std::size_t before = canvases.lastBatches().front().vertices.size();
  AddImage("Late", back->transform(), {0, 0}, {10, 10}, false);
  Frame();
  EXPECT_EQ(canvases.lastBatches().front().vertices.size(), before + 4);
  ExpectSameBatches(canvases.lastBatches(), FreshPass());
}

}  // namespace
}  // namespace ui_testing
