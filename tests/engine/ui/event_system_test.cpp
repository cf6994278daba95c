/*
 * Feeds queued pointer events into a UI scene, runs frames, and checks which objects were told
 * what, in which order. The tests build canvases and graphics with the fixture, pass events to
 * Frame, and drain the shared log with TakeLog, so each check covers only what happened since the
 * last drain. A few tests ask for raycast hits, selection state or drawn batches instead. The last
 * test builds its own scene, where a parsed script supplies the tap in place of queued events.
 */
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/locate.h"
#include "tests/engine/ui/ui_fixture.h"

namespace ui_testing {
namespace {

using Type = PointerEvent::Type;
using Log = std::vector<std::string>;

// gtest constructs a new object for each test, so every test starts with an empty scene and an
// empty log.
class EventSystemTest : public ::testing::Test, public UiFixture {};

TEST_F(EventSystemTest, DownAndUpOnTheSameGraphicIsAClick) {
  Canvas& c = AddCanvas("Canvas");
  AddImage("A", c.transform(), {0, 0}, {200, 200});
  Frame({{Type::Down, 0, Screen(10, 10)}});
  EXPECT_EQ(TakeLog(), (Log{"A.Enter", "A.Down"}));
  Frame({{Type::Move, 0, Screen(20, 20)}});
  // The finger stays on A, so nothing is entered or left, and the log has no entry for plain
  // moves.
  EXPECT_EQ(TakeLog(), Log{});
  Frame({{Type::Up, 0, Screen(20, 20)}});
  // Exit follows Click because lifting the finger also ends its hover; a later press has to enter
  // A again.
  EXPECT_EQ(TakeLog(), (Log{"A.Up", "A.Click", "A.Exit"}));
}

TEST_F(EventSystemTest, ClickRules) {
  struct Case {
    const char* name;
    std::vector<PointerEvent> events;
    Log expected;
  };
  // A at the centre, B beside it on the right; each 200 x 200.
  const Case cases[] = {
      {"press and release inside one frame still clicks",
       {{Type::Down, 0, Screen(0, 0)}, {Type::Up, 0, Screen(0, 0)}},
       {"A.Enter", "A.Down", "A.Up", "A.Click", "A.Exit"}},
      {"moving off and releasing elsewhere is no click",
       {{Type::Down, 0, Screen(0, 0)}, {Type::Move, 0, Screen(300, 0)}, {Type::Up, 0, Screen(300, 0)}},
       {"A.Enter", "A.Down", "A.Exit", "B.Enter", "A.Up", "B.Exit"}},
      {"releasing over nothing is no click",
       {{Type::Down, 0, Screen(0, 0)}, {Type::Up, 0, Screen(-450, 0)}},
       {"A.Enter", "A.Down", "A.Up", "A.Exit"}},
      {"pressing elsewhere and releasing on A is no click",
       {{Type::Down, 0, Screen(300, 0)}, {Type::Move, 0, Screen(0, 0)}, {Type::Up, 0, Screen(0, 0)}},
       {"B.Enter", "B.Down", "B.Exit", "A.Enter", "B.Up", "A.Exit"}},
      {"two fingers click separately",
       {{Type::Down, 0, Screen(0, 0)}, {Type::Down, 1, Screen(300, 0)}, {Type::Up, 1, Screen(300, 0)}, {Type::Up, 0, Screen(0, 0)}},
       {"A.Enter", "A.Down", "B.Enter", "B.Down", "B.Up", "B.Click", "B.Exit", "A.Up", "A.Click", "A.Exit"}},
  };
  // All cases share these two images. That works because each case lifts every finger it put down
  // and TakeLog empties the log, so no press or entry carries over to the next case.
  Canvas& c = AddCanvas("Canvas");
  AddImage("A", c.transform(), {0, 0}, {200, 200});
  AddImage("B", c.transform(), {300, 0}, {200, 200});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const PointerEvent& e : k.events) Frame({e});
    EXPECT_EQ(TakeLog(), k.expected);
  }
}

TEST_F(EventSystemTest, TopmostGraphicTakesThePointer) {
  struct Case {
    const char* name;
    int backOrder, frontOrder;  // canvas sorting orders
    const char* expected;
  };
  const Case cases[] = {
      {"higher canvas order is on top", 0, 5, "Front"},
      {"lower canvas order is below", 5, 0, "Back"},
      {"same order: the later canvas in the hierarchy is on top", 0, 0, "Front"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fixture per case keeps the canvases of earlier cases out of the stacking order. Everything
    // below must therefore go through f, not through the test's own scene and log.
    UiFixture f;
    Canvas& back = f.AddCanvas("BackCanvas", k.backOrder);
    Canvas& front = f.AddCanvas("FrontCanvas", k.frontOrder);
    f.AddImage("Back", back.transform(), {0, 0}, {400, 400});
    f.AddImage("Front", front.transform(), {0, 0}, {400, 400});
    f.Frame({{Type::Down, 0, Screen(0, 0)}});
    // The finger is still down here, so its pointer data must exist; the assertion ends the test
    // before the next line could dereference null.
    ASSERT_TRUE(f.events.GetPointerData(0));
    EXPECT_EQ(f.events.GetPointerData(0)->pointerCurrentRaycast.gameObject->name(), k.expected);
    // Enter is logged before Down, so Down is the last entry. With orders 5 and 0 that entry is
    // "Back.Down".
    EXPECT_EQ(f.TakeLog().back(), std::string(k.expected) + ".Down");
  }
}

TEST_F(EventSystemTest, HierarchyOrderWithinACanvasAndRaycastTargets) {
  Canvas& c = AddCanvas("Canvas");
  Image& under = AddImage("Under", c.transform(), {0, 0}, {400, 400});
  Image& over = AddImage("Over", c.transform(), {0, 0}, {200, 200});
  // A child of Under still draws before Over, its parent's later sibling.
  AddImage("UnderChild", under.transform(), {0, 0}, {100, 100});

  std::vector<RaycastResult> hits;
  PointerEventData at;
  at.position = Screen(0, 0);
  // No frame has run yet, so hit testing must not depend on an earlier canvas pass. Hits come
  // topmost first, the reverse of the drawing order Under, UnderChild, Over.
  events.RaycastAll(at, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject->name(), "Over");
  EXPECT_EQ(hits[1].gameObject->name(), "UnderChild");
  EXPECT_EQ(hits[2].gameObject->name(), "Under");

  // A graphic that is no raycast target lets the pointer through to the one below.
  over.setRaycastTarget(false);
  // Enter and Exit also reach the ancestors of the object hit, child first, while Down, Up and
  // Click stop at UnderChild, the nearest handler.
  Frame({{Type::Down, 0, Screen(0, 0)}, {Type::Up, 0, Screen(0, 0)}});
  EXPECT_EQ(TakeLog(), (Log{"UnderChild.Enter", "Under.Enter", "UnderChild.Down", "UnderChild.Up", "UnderChild.Click",
                            "UnderChild.Exit", "Under.Exit"}));

  // Disabled graphics and inactive objects are not hit either.
  under.transform().GetChild(0)->gameObject().SetActive(false);
  // Over is still no raycast target, UnderChild is inactive and Under is now disabled, so each
  // graphic is ruled out for a different reason.
  under.setEnabled(false);
  // The vector still holds the three hits from before, so an empty result also shows that
  // RaycastAll clears its output first.
  events.RaycastAll(at, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(EventSystemTest, AnInvisibleCatcherCatchesAndDrawsNothing) {
  Canvas& c = AddCanvas("Canvas");
  AddImage("Behind", c.transform(), {0, 0}, {400, 400});
  GameObject& catcherObject = AddRect("Catcher", c.transform(), {0, 0}, {0, 0});
  // The zero size given above no longer matters: stretching makes the catcher cover the whole
  // canvas, and as the later sibling it lies over Behind.
  catcherObject.GetComponent<RectTransform>()->StretchToParent();
  catcherObject.AddComponent<RaycastCatcher>();
  catcherObject.AddComponent<EventLog>(log);

  Frame({{Type::Down, 0, Screen(0, 0)}, {Type::Up, 0, Screen(0, 0)}});
  EXPECT_EQ(TakeLog(), (Log{"Catcher.Enter", "Catcher.Down", "Catcher.Up", "Catcher.Click", "Catcher.Exit"}));
  // Only Behind's quad is drawn.
  ASSERT_EQ(queue.batches().size(), 1u);
  EXPECT_EQ(queue.batches()[0].vertices.size(), 4u);
  EXPECT_TRUE(catcherObject.GetComponent<RaycastCatcher>()->mesh().vertices.empty());
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlerAbove) {
  Canvas& c = AddCanvas("Canvas");
  Image& panel = AddImage("Panel", c.transform(), {0, 0}, {400, 400});
  // Without an EventLog the label handles nothing, yet it is still the topmost graphic under the
  // pointer, so the events have to travel up from it.
  Image& label = AddImage("Label", panel.transform(), {0, 0}, {100, 100}, /*logEvents=*/false);
  (void)label;
  Frame({{Type::Down, 0, Screen(0, 0)}, {Type::Up, 0, Screen(0, 0)}});
  // Label has no handler: Panel takes down, up and click; Label is entered silently.
  EXPECT_EQ(TakeLog(), (Log{"Panel.Enter", "Panel.Down", "Panel.Up", "Panel.Click", "Panel.Exit"}));
}

TEST_F(EventSystemTest, AButtonClicksOnceAndNotWhenNotInteractable) {
  Canvas& c = AddCanvas("Canvas");
  Image& image = AddImage("Button", c.transform(), {0, 0}, {200, 100}, false);
  Button& button = image.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.clicked.Add([&] { ++clicks; });
  // Press and release go in separate frames so that the Pressed state can be observed between
  // them.
  Frame({{Type::Down, 0, Screen(0, 0)}});
  EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Pressed);
  Frame({{Type::Up, 0, Screen(0, 0)}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Normal);

  button.setInteractable(false);
  Frame({{Type::Down, 0, Screen(0, 0)}});
  Frame({{Type::Up, 0, Screen(0, 0)}});
  // The count stays at 1 from the first tap: the press and release on the disabled button add
  // nothing.
  EXPECT_EQ(clicks, 1);
  // The disabled tint multiplies the drawn colour, not the graphic's own.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(image.tint(), button.colors.disabledColor);
  EXPECT_EQ(image.color(), Color::white());
  // The image's own colour is white with alpha 1, so the drawn alpha, 1 times the tint's alpha,
  // equals the tint's alpha.
  EXPECT_FLOAT_EQ(canvases.lastBatches()[0].vertices[0].color.a, button.colors.disabledColor.a);
}

// Runs the whole path from script text to button callback: the script names an object, the locator
// turns the name into a screen point, and the tap then travels as ordinary pointer input.
TEST(ScriptedTap, ClicksANamedButtonHeadless) {
  const auto parsed = ParseInputScript(std::string_view(R"([{"frame": 3, "tap": "SelectHandButton"}])"), "tap.json");
  ASSERT_TRUE(parsed.ok());
  // The app's order: scripted input, Input, the event system, the canvas pass.
  Scene scene;
  // Scripted input goes in ahead of Input and the event system so that an event it makes can be
  // dispatched in the same frame; the click frame checked at the end relies on this.
  auto& scripted = scene.AddSystem<ScriptedInput>(scene, parsed.script, UiObjectLocator(scene));
  scene.AddSystem<Input>().SetScreenSize({1000, 2000});
  scene.AddSystem<EventSystem>(scene);
  scene.AddSystem<CanvasSystem>(scene);

  GameObject& canvasObject = scene.CreateGameObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  canvasObject.AddComponent<GraphicRaycaster>();
  CanvasScaler& scaler = canvasObject.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {500, 1000};  // a canvas unit is 2 pixels
  // An earlier sibling with an image of its own, so the locator has to choose by name and not take
  // the first graphic it meets.
  GameObject& decoy = scene.CreateGameObject("Decoy", &canvasObject.transform());
  decoy.AddComponent<RectTransform>();
  decoy.AddComponent<Image>();
  GameObject& go = scene.CreateGameObject("SelectHandButton", &canvasObject.transform());
  RectTransform& rt = go.AddComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = {1, 0};  // bottom-right corner, inset
  rt.anchoredPosition = {-60, 40};
  rt.sizeDelta = {80, 40};
  go.AddComponent<Image>();
  Button& button = go.AddComponent<Button>();
  std::vector<int> clickFrames;
  // Storing frame numbers instead of a count checks both that there is one click and when it
  // comes.
  button.clicked.Add([&] { clickFrames.push_back(scene.time().frameCount()); });

  // The corner is at (1000, 0) in pixels. The offset (-60, 40) in canvas units doubles to (-120,
  // 80), which puts the button's centre at (880, 80).
  EXPECT_EQ(LocateUiObject(scene, "SelectHandButton"), Vector2(1000 - 120, 80));
  EXPECT_EQ(LocateUiObject(scene, "Nothing"), std::nullopt);
  // Six frames leave room after the release in frame 4, so a second, unwanted click would show up
  // in the list.
  scene.RunFrames(6);
  EXPECT_TRUE(scripted.finished());
  // Pressed in frame 3, released (and so clicked) in frame 4.
  EXPECT_EQ(clickFrames, std::vector<int>{4});
}

}  // namespace
}  // namespace ui_testing
