/*
 * Feeds queued events, or a parsed JSON script, into Input and checks what it reports frame by
 * frame. Events are queued first and take effect when the scene runs its next frame; the down and
 * up flags then last for that frame, while held lasts until the release. A script is parsed into
 * entries, and ScriptedInput turns those into pointer events in the frame or at the time they
 * name. A script with any of the errors tried here yields no entries at all.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/input/scripted_input.h"
#include "tests/support/log_recorder.h"

namespace engine {
namespace {

using Type = PointerEvent::Type;

struct PointerFrame {
  // The three are independent: down and up mark the change, held is the state at the end of the
  // frame. So down can be true while held is false.
  bool down, held, up;
};

TEST(Input, PointerStateFollowsEventsFrameByFrame) {
  Scene scene;
  Input& input = scene.AddSystem<Input>();
  struct Step {
    std::vector<PointerEvent> events;
    PointerFrame expect;
    Vector2 position;
    Vector2 delta;
  };
  // Several moves in one frame add up: (10,20) to (15,22) to (18,30) gives a delta of (8,10). A
  // press sets the position without a delta, so the jump from (18,30) to (5,5) in the last step
  // reports none.
  const Step steps[] = {
      {{}, {false, false, false}, {0, 0}, {0, 0}},
      {{{Type::Down, 0, {10, 20}}}, {true, true, false}, {10, 20}, {0, 0}},
      {{}, {false, true, false}, {10, 20}, {0, 0}},
      {{{Type::Move, 0, {15, 22}}, {Type::Move, 0, {18, 30}}}, {false, true, false}, {18, 30}, {8, 10}},
      {{{Type::Up, 0, {18, 30}}}, {false, false, true}, {18, 30}, {0, 0}},
      {{}, {false, false, false}, {18, 30}, {0, 0}},
      // A press and release inside one frame is seen as both, and not held.
      {{{Type::Down, 0, {5, 5}}, {Type::Up, 0, {5, 5}}}, {true, false, true}, {5, 5}, {0, 0}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(++frame));
    for (const PointerEvent& e : s.events) input.QueuePointer(e);
    scene.Frame();
    EXPECT_EQ(input.GetPointerDown(), s.expect.down);
    EXPECT_EQ(input.GetPointer(), s.expect.held);
    EXPECT_EQ(input.GetPointerUp(), s.expect.up);
    EXPECT_EQ(input.pointerPosition(), s.position);
    EXPECT_EQ(input.pointerDelta(), s.delta);
    EXPECT_EQ(input.frameEvents().size(), s.events.size());
  }
}

TEST(Input, FingersAreSeparatePointersAndKeysHaveTheirOwnState) {
  Scene scene;
  Input& input = scene.AddSystem<Input>();
  input.QueuePointer({Type::Down, 0, {1, 1}});
  // Pointer ids need not be consecutive: 0 and 2 are held while 1 stays untouched, and heldCount
  // gives the number of pointers, not the highest id.
  input.QueuePointer({Type::Down, 2, {50, 60}});
  input.QueueKey(KeyCode::C, true);
  scene.Frame();
  EXPECT_TRUE(input.GetPointer(0));
  EXPECT_TRUE(input.GetPointer(2));
  EXPECT_FALSE(input.GetPointer(1));
  EXPECT_EQ(input.heldCount(), 2);
  EXPECT_EQ(input.pointerPosition(2), Vector2(50, 60));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::C));

  input.QueuePointer({Type::Up, 2, {50, 60}});
  input.QueueKey(KeyCode::C, true);  // a repeat is no new press
  scene.Frame();
  EXPECT_TRUE(input.GetPointer(0));
  EXPECT_TRUE(input.GetPointerUp(2));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::C));
  EXPECT_TRUE(input.GetKey(KeyCode::C));

  input.QueueKey(KeyCode::C, false);
  scene.Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::C));
  EXPECT_FALSE(input.GetKey(KeyCode::C));
  // Pointer 0 was never released and is still down here, so anyKey() must look at keys only.
  EXPECT_FALSE(input.anyKey());
}

TEST(Input, NonFiniteEventsAreRefused) {
  engine::testing::LogRecorder log;
  Scene scene;
  Input& input = scene.AddSystem<Input>();
  // One bad coordinate is enough to refuse the whole event, even though y is finite. The press
  // must not register at the pointer's old position either.
  input.QueuePointer({Type::Down, 0, {std::nanf(""), 3}});
  scene.Frame();
  EXPECT_FALSE(input.GetPointer());
  EXPECT_EQ(log.count(LogType::Warning), 1);
}

TEST(InputScript, ParsesEveryKindOfEntry) {
  const auto r = ParseInputScript(std::string_view(R"([
      {"frame": 30, "down": [270, 480]},
      {"time": 1.5, "move": [300, 500.5]},
      {"frame": 40, "up": [300, 500], "pointer": 2},
      {"frame": 90, "tap": "SelectHandButton"}])"),
                                  "demo.json");
  // The streamed message is evaluated only on failure, so front() is not called on an empty list
  // when parsing succeeds.
  ASSERT_TRUE(r.ok()) << r.errors.front();
  ASSERT_EQ(r.script.entries.size(), 4u);
  const auto& e = r.script.entries;
  EXPECT_EQ(e[0].frame, 30);
  EXPECT_EQ(e[0].action, InputScriptEntry::Action::Down);
  EXPECT_EQ(e[0].position, Vector2(270, 480));
  // An entry is timed by frame or by seconds, never both, so the one that wasn't given stays
  // empty.
  EXPECT_FALSE(e[1].frame.has_value());
  EXPECT_DOUBLE_EQ(*e[1].time, 1.5);
  EXPECT_EQ(e[1].position, Vector2(300, 500.5f));
  EXPECT_EQ(e[2].pointerId, 2);
  EXPECT_EQ(e[2].action, InputScriptEntry::Action::Up);
  EXPECT_EQ(e[3].action, InputScriptEntry::Action::Tap);
  EXPECT_EQ(e[3].target, "SelectHandButton");
}

TEST(InputScript, BrokenEntriesNameTheEntryAndTheKey) {
  struct Case {
    const char* json;
    const char* message;  // expected within the one error
  };
  // Entries are numbered from 0 and frames from 1, so frame 0 in the second entry is an error in
  // entry 1. The valid first entry is dropped with it. In the last case 1e400 is beyond the range
  // of a double, so the JSON parser itself fails, at column 12 where the number starts.
  const Case cases[] = {
      {R"({"frame": 1})", "demo.json: expected a list of entries"},
      {R"([{"frame": 1, "down": [1]}])", "demo.json: entry 0: \"down\": expected a screen point"},
      {R"([{"frame": 1, "down": [1, 2]}, {"frame": 0, "up": [1, 2]}])", "entry 1: \"frame\": expected a whole frame number"},
      {R"([{"frame": 2.5, "up": [1, 2]}])", "entry 0: \"frame\""},
      {R"([{"time": -1, "up": [1, 2]}])", "entry 0: \"time\": expected seconds"},
      {R"([{"down": [1, 2]}])", "entry 0: needs exactly one of \"frame\" and \"time\""},
      {R"([{"frame": 1, "time": 2, "down": [1, 2]}])", "needs exactly one of \"frame\" and \"time\""},
      {R"([{"frame": 1}])", "entry 0: needs exactly one of \"down\", \"move\", \"up\" and \"tap\""},
      {R"([{"frame": 1, "down": [1, 2], "up": [1, 2]}])", "needs exactly one of \"down\""},
      {R"([{"frame": 1, "tap": ""}])", "entry 0: \"tap\": expected the name of a UI object"},
      {R"([{"frame": 1, "tap": "A", "pointer": -1}])", "entry 0: \"pointer\""},
      {R"([{"frame": 1, "tap": "A", "finger": 1}])", "entry 0: \"finger\": unknown key"},
      {R"([3])", "entry 0: expected an object"},
      {R"([{"frame": 1,)", "demo.json: not valid JSON"},
      {R"([{"frame": 1e400, "up": [1, 2]}])", "demo.json: not valid JSON: line 1, column 12: number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto r = ParseInputScript(std::string_view(c.json), "demo.json");
    // Must hold before errors[0] is read below. It also demands that one mistake gives one error,
    // not a string of follow-ups.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
    EXPECT_TRUE(r.script.entries.empty()) << "a broken script is refused whole";
  }
}

TEST(ScriptedInput, AppliesEntriesInTheirFrames) {
  Scene scene;  // 1/60 s frames
  const auto r = ParseInputScript(std::string_view(R"([
      {"frame": 2, "down": [10, 10]},
      {"time": 0.05, "move": [20, 10]},
      {"frame": 4, "up": [20, 10]},
      {"frame": 5, "tap": "Button"},
      {"frame": 7, "tap": "Missing"}])"),
                                  "s.json");
  ASSERT_TRUE(r.ok());
  // The lookup stands in for the UI: it turns a tap's target name into a screen point, and an
  // empty result means that no such object can be tapped.
  ScriptedInput& scripted = scene.AddSystem<ScriptedInput>(scene, r.script, [](std::string_view name) -> std::optional<Vector2> {
    if (name == "Button") return Vector2{100, 200};
    return std::nullopt;
  });
  Input& input = scene.AddSystem<Input>();
  engine::testing::LogRecorder log;

  std::vector<std::string> seen;
  // Counts from 1 to match the frame numbers in the script, so each line of the record can be
  // compared with the entry that caused it.
  for (int f = 1; f <= 7; ++f) {
    scene.Frame();
    std::string s = std::to_string(f) + ":";
    if (input.GetPointerDown()) s += " down";
    if (input.GetPointerUp()) s += " up";
    if (input.pointerDelta() != Vector2{0, 0}) s += " move";
    seen.push_back(s + " " + std::to_string(int(input.pointerPosition().x)));
  }
  // 0.05 s is reached in frame 3 (3/60 s).
  EXPECT_EQ(seen, (std::vector<std::string>{"1: 0", "2: down 10", "3: move 20", "4: up 20", "5: down 100", "6: up 100", "7: 100"}));
  EXPECT_TRUE(log.contains(LogType::Error, "entry 4: tap: no active UI object named 'Missing'"));
  // An entry that fails still counts as played, so a missing target can't keep the script from
  // finishing.
  EXPECT_TRUE(scripted.finished());
}

}  // namespace
}  // namespace engine
