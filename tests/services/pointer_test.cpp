/*
 * Checks how pointer events turn into per-pointer records. The handler notes the position of each
 * on-screen event as it is raycast, while the state learns of downs and ups directly and picks up
 * positions only when it is rolled from the handler. The first tests call both by hand, with a
 * table of steps and the records expected after them. The later ones run whole UI frames, to show
 * who receives a press and what the readout prints.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "services/pointer/full_screen_input_handler.h"
#include "services/pointer/pointer_readout.h"
#include "services/pointer/pointer_state.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vector2;
using Orvane::FullScreenInputHandler;
using Orvane::PointerState;

// A handler on a portrait phone screen, fed events directly, and a state its owner would roll.
struct PointerFixture {
  // First, because the members below are created in it and initialisers run in declaration order.
  engine::Scene scene;
  engine::Input& input = scene.AddSystem<engine::Input>();
  engine::GameObject& receiver = scene.CreateGameObject("Receiver");
  FullScreenInputHandler& handler = scene.CreateGameObject("Pointers").AddComponent<FullScreenInputHandler>();
  PointerState state;
  int hits = 0;

  PointerFixture() {
    // Set before any event: the size decides which positions are on the screen and what they are
    // divided by.
    input.SetScreenSize({1080, 1920});
    handler.receiver = engine::Ref<engine::GameObject>(receiver);
  }
  void Event(int id, Vector2 at) {
    engine::PointerEventData data;
    data.pointerId = id;
    data.position = at;
    // A new list for each event, so its size is the number of hits from that event alone: none
    // when the position is off the screen.
    std::vector<engine::RaycastResult> list;
    handler.Raycast(data, list);
    hits += static_cast<int>(list.size());
  }
};

// One call on the fixture; anyDown, when set, is what AnyDown must say after it.
struct Step {
  enum Kind { Event, Down, Up, Roll } kind;
  int id;
  Vector2 at;
  std::optional<bool> anyDown;
};
// Has no anyDown argument because it reaches only the handler; the state is unchanged until a
// roll.
Step Ev(int id, Vector2 at) { return {Step::Event, id, at, std::nullopt}; }
Step Dn(int id, Vector2 at, std::optional<bool> anyDown = std::nullopt) { return {Step::Down, id, at, anyDown}; }
Step Up(int id, std::optional<bool> anyDown = std::nullopt) { return {Step::Up, id, {0, 0}, anyDown}; }
Step Roll(std::optional<bool> anyDown = std::nullopt) { return {Step::Roll, 0, {0, 0}, anyDown}; }

struct Record {
  int id;
  // Previous values are those before the last roll or down. Deltas are not listed, since the check
  // derives them as current minus previous.
  Vector2 screen, prevScreen, normalized, prevNormalized;
  bool down;
};

struct Case {
  std::string name;
  std::vector<Step> steps;
  int hits;                         // hits the handler reported
  Vector2 lastScreen, lastNormalized;  // the handler's last accepted position
  std::vector<int> handlerIds;      // the handler's records, in order
  std::vector<Record> records;      // the state's records, in order
};

// The y of 960 divided by the portrait width of 1080, not by the height of 1920, which would give
// 0.5.
constexpr float k960 = 960.0f / 1080.0f;

}  // namespace

TEST(PointerInputTest, EdgesNormalisingAndRecordLifecycle) {
  const Vector2 o{0, 0};
  // A down goes to the state alone, so the handler keeps its older position. In the row where a
  // down restarts the delta, the down at (54, 108) sets current and previous; the next roll then
  // brings back the handler's (10, 10) as current, with (54, 108) as previous. In the row on
  // order, the up for 9 creates its record before the roll adds 5 and 2, so 9 comes first in the
  // state but is unknown to the handler.
  const Case cases[] = {
      {"one past the last pixel is off the screen, as is anything negative",
       {Ev(0, {1080, 5}), Ev(0, {5, 1920}), Ev(1, {-0.5f, 5}),
        Ev(1, {5, -1}), Roll()},
       0, o, o, {}, {}},
      {"the origin and the last pixel are on the screen",
       {Ev(0, {0, 0}), Ev(1, {1079, 1919})},
       2, {1079, 1919}, {1079 / 1080.0f, 1919 / 1080.0f}, {0, 1}, {}},
      {"a portrait screen divides both axes by its width; a roll creates the record from (0, 0)",
       {Ev(4, {540, 960}), Roll(false)},
       1, {540, 960}, {0.5f, k960}, {4}, {{4, {540, 960}, o, {0.5f, k960}, o, false}}},
      {"an up for an unseen id makes a released record at the origin",
       {Up(7, false)},
       0, o, o, {}, {{7, o, o, o, o, false}}},
      {"AnyDown is false when empty, true while one is down, false after its up",
       {Roll(false), Dn(3, {108, 216}, true), Up(3, false)},
       0, o, o, {}, {{3, {108, 216}, {108, 216}, {0.1f, 0.2f}, {0.1f, 0.2f}, false}}},
      {"two rolls without new events leave a zero delta",
       {Ev(1, {300, 400}), Roll(), Ev(1, {324, 432}), Roll(), Roll()},
       2, {324, 432}, {0.3f, 0.4f}, {1}, {{1, {324, 432}, {324, 432}, {0.3f, 0.4f}, {0.3f, 0.4f}, false}}},
      {"a down sets current and previous, so the delta restarts at zero; a roll does not touch Down",
       {Ev(2, {10, 10}), Roll(), Dn(2, {54, 108}, true), Roll(true)},
       1, {10, 10}, {10 / 1080.0f, 10 / 1080.0f}, {2},
       {{2, {10, 10}, {54, 108}, {10 / 1080.0f, 10 / 1080.0f}, {0.05f, 0.1f}, true}}},
      {"records keep the order of first appearance and the latest position",
       {Ev(5, {1, 1}), Ev(2, {2, 2}), Ev(5, {3, 3}), Up(9), Roll()},
       3, {3, 3}, {3 / 1080.0f, 3 / 1080.0f}, {5, 2},
       {{9, o, o, o, o, false}, {5, {3, 3}, o, {3 / 1080.0f, 3 / 1080.0f}, o, false},
        {2, {2, 2}, o, {2 / 1080.0f, 2 / 1080.0f}, o, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each row, so no records or hits carry over.
    PointerFixture f;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.kind) {
        case Step::Event: f.Event(s.id, s.at); break;
        // The state does not normalise by itself: the caller passes both forms of the position.
        case Step::Down: f.state.OnDown(s.id, s.at, s.at / 1080.0f); break;
        case Step::Up: f.state.OnUp(s.id); break;
        case Step::Roll: f.state.UpdatePositions(f.handler); break;
      }
      if (s.anyDown) {
        EXPECT_EQ(f.state.AnyDown(), *s.anyDown) << "after step " << i;
      }
    }
    EXPECT_EQ(f.hits, c.hits);
    // Screen positions are stored as given and compare exactly; the normalised ones come from a
    // division and need a tolerance.
    EXPECT_EQ(f.handler.ScreenPosition(), c.lastScreen);
    EXPECT_NEAR(f.handler.NormalizedScreenPosition().x, c.lastNormalized.x, 1e-6f);
    EXPECT_NEAR(f.handler.NormalizedScreenPosition().y, c.lastNormalized.y, 1e-6f);
    std::vector<int> ids;
    for (const FullScreenInputHandler::Pointer& p : f.handler.GetPointers()) ids.push_back(p.Id);
    EXPECT_EQ(ids, c.handlerIds);
    // Must stop the test on a mismatch, as the loop below indexes the state's records by the
    // expected count.
    ASSERT_EQ(f.state.GetPointers().size(), c.records.size());
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      const Record& want = c.records[i];
      const PointerState::Pointer& got = f.state.GetPointers()[i];
      SCOPED_TRACE("record " + std::to_string(want.id));
      EXPECT_EQ(got.Id(), want.id);
      EXPECT_EQ(got.ScreenPosition(), want.screen);
      EXPECT_EQ(got.PrevScreenPosition(), want.prevScreen);
      EXPECT_EQ(got.ScreenPositionDelta(), want.screen - want.prevScreen);
      EXPECT_NEAR(got.NormalizedScreenPosition().x, want.normalized.x, 1e-6f);
      EXPECT_NEAR(got.NormalizedScreenPosition().y, want.normalized.y, 1e-6f);
      EXPECT_NEAR(got.PrevNormalizedScreenPosition().x, want.prevNormalized.x, 1e-6f);
      EXPECT_NEAR(got.PrevNormalizedScreenPosition().y, want.prevNormalized.y, 1e-6f);
      EXPECT_NEAR(got.NormalizedScreenPositionDelta().x, want.normalized.x - want.prevNormalized.x, 1e-6f);
      EXPECT_EQ(got.Down(), want.down);
    }
  }
}

// The divisor is the shorter side, here 1080, so x can exceed 1: 1620 / 1080 = 1.5.
TEST(PointerInputTest, LandscapeScreenDividesByItsHeight) {
  PointerFixture f;
  f.input.SetScreenSize({1920, 1080});
  f.Event(0, {1620, 540});
  EXPECT_EQ(f.handler.NormalizedScreenPosition(), Vector2(1.5f, 0.5f));
  f.Event(0, {1919, 1080});  // past the top
  // y = 1080 equals the height and is already outside, so the event is ignored and the earlier
  // position stays.
  EXPECT_EQ(f.handler.ScreenPosition(), Vector2(1620, 540));
}

// The hit point is the camera position plus 4 units along its view direction, (1, 2, 3) + (4, 0,
// 0) = (5, 2, 3), and the normal points back at the camera.
TEST(PointerInputTest, HitIsTheReceiverInFrontOfTheCamera) {
  PointerFixture f;
  engine::GameObject& camObject = f.scene.CreateGameObject("Camera");
  camObject.transform().setPosition({1, 2, 3});
  camObject.transform().setRotation(engine::Quat::Euler(0, 90, 0));  // looks along +x
  engine::Camera& camera = camObject.AddComponent<engine::Camera>();
  f.handler.attachedCamera = engine::Ref<engine::Camera>(camera);
  f.handler.distanceFromCamera = 4;
  EXPECT_EQ(f.handler.eventCamera(), &camera);

  engine::PointerEventData data;
  data.position = {100, 200};
  std::vector<engine::RaycastResult> list(2);  // hits of other modules come first
  f.handler.Raycast(data, list);
  ASSERT_EQ(list.size(), 3u);
  const engine::RaycastResult& hit = list[2];
  EXPECT_EQ(hit.gameObject.get(), &f.receiver);
  EXPECT_EQ(hit.module.get(), &f.handler);
  EXPECT_EQ(hit.distance, 4);
  // The new hit is appended, and its index is the number of entries that were there before it.
  EXPECT_EQ(hit.index, 2);
  EXPECT_EQ(hit.depth, 0);
  EXPECT_EQ(hit.sortingLayer, 0);
  EXPECT_EQ(hit.sortingOrder, 0);
  EXPECT_EQ(hit.displayIndex, 0);
  EXPECT_NEAR(hit.worldPosition.x, 5, 1e-5f);
  EXPECT_NEAR(hit.worldPosition.y, 2, 1e-5f);
  EXPECT_NEAR(hit.worldPosition.z, 3, 1e-5f);
  EXPECT_NEAR(hit.worldNormal.x, -1, 1e-5f);
  EXPECT_EQ(hit.screenPosition, Vector2(100, 200));
}

namespace {

using namespace ui_testing;
using Type = engine::PointerEvent::Type;
using Log = std::vector<std::string>;

// A game-like screen: a full-screen touch surface on a canvas, a button canvas above it, and a
// full-screen handler whose receiver shows the pointers.
struct PointerSceneTest : ::testing::Test, UiFixture {
  // scene comes from the UiFixture base, which is built before these members.
  engine::GameObject& readoutObject = scene.CreateGameObject("Readout");
  Orvane::PointerReadout& readout = readoutObject.AddComponent<Orvane::PointerReadout>();
  FullScreenInputHandler& handler = scene.CreateGameObject("Pointers").AddComponent<FullScreenInputHandler>();

  PointerSceneTest() {
    // The two are linked both ways: the handler names the readout as the object it hits, and the
    // readout reads positions from the handler.
    handler.receiver = engine::Ref<engine::GameObject>(readoutObject);
    readout.handler = engine::Ref<FullScreenInputHandler>(handler);
  }
  // Called only by the test that wants something to take touches ahead of the handler.
  void AddTouchSurface() {
    Canvas& c = AddCanvas("Surface");
    GameObject& surface = AddRect("Touch", c.transform(), {0, 0}, {0, 0});
    surface.GetComponent<RectTransform>()->StretchToParent();
    surface.AddComponent<RaycastCatcher>();
    surface.AddComponent<EventLog>(log);
  }
};

}  // namespace

TEST_F(PointerSceneTest, TouchSurfaceKeepsItsTouchesWhileEveryPointerIsRecorded) {
  AddTouchSurface();
  AddImage("Button", AddCanvas("Window", 5).transform(), {0, -900}, {200, 100});
  Frame({{Type::Down, 0, Screen(0, 0)}, {Type::Down, 1, Screen(0, -900)}});
  Frame({{Type::Move, 0, Screen(30, 40)}, {Type::Up, 1, Screen(0, -900)}});
  // There is no Touch.Up, since pointer 0 only moves and stays pressed.
  EXPECT_EQ(TakeLog(), (Log{"Touch.Enter", "Touch.Down", "Button.Enter", "Button.Down", "Button.Up",
                            "Button.Click", "Button.Exit"}));
  // The readout took no press: both went to what lies above the handler.
  EXPECT_FALSE(readout.state().AnyDown());
  // The handler records a pointer whenever it is raycast, even if another object wins the press.
  ASSERT_EQ(handler.GetPointers().size(), 2u);
  EXPECT_EQ(handler.GetPointers()[0].ScreenPosition, Screen(30, 40));
  EXPECT_EQ(handler.GetPointers()[1].ScreenPosition, Screen(0, -900));
  ASSERT_EQ(readout.state().GetPointers().size(), 2u);
  // The first frame rolled in the press position and the second the moved one, so the delta is the
  // move itself.
  EXPECT_EQ(readout.state().GetPointers()[0].ScreenPositionDelta(), Vector2(30, 40));
}

TEST_F(PointerSceneTest, ReadoutTakesTouchesNothingElseTakesAndShowsEachPointer) {
  Text& text = AddRect("Lines", AddCanvas("Overlay").transform(), {0, 0}, {10, 10}).AddComponent<Text>();
  // Keeps the label from being a raycast target, so that it cannot take a touch meant for the
  // readout.
  text.setRaycastTarget(false);
  readout.text = engine::Ref<Text>(text);
  Frame();
  EXPECT_EQ(text.text(), "no pointers yet");

  Frame({{Type::Down, 0, {540, 960}}, {Type::Down, 2, {100, 200}}});
  EXPECT_TRUE(readout.state().AnyDown());
  // Only pointer 2 moves, by (110 - 100, 190 - 200) = (+10, -10). Pointer 0 has no new event, so
  // its roll gives a zero delta.
  Frame({{Type::Move, 2, {110, 190}}});
  EXPECT_EQ(text.text(),
            "#0 down (540, 960) n(0.540, 0.960) d(+0, +0)\n"
            "#2 down (110, 190) n(0.110, 0.190) d(+10, -10)");
  // Released pointers keep their record and last position; only the word changes, padded so that
  // the columns stay aligned.
  Frame({{Type::Up, 0, {540, 960}}, {Type::Up, 2, {110, 190}}});
  EXPECT_FALSE(readout.state().AnyDown());
  EXPECT_EQ(text.text(),
            "#0 up   (540, 960) n(0.540, 0.960) d(+0, +0)\n"
            "#2 up   (110, 190) n(0.110, 0.190) d(+0, +0)");
}
