// The demo recorder on a level built in code: two template enemies under the enemy parent, the
// game's input manager, a main camera, and a probe that reads the input manager after the level's
// update in each frame (before the flags are cleared late in the frame).
#include "game/level/demo_level.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/input/input_manager.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "game/player/player.h"
#include "game/register.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using Sample = DemoLevel::InputData;

// A copy of the input manager's state in one frame. It has to be copied because the just-pressed
// and just-released flags last for that frame only.
struct Seen {
  bool pointerDown, justDown, justUp;
  Vector3 screen;
};

// Stores one entry per frame in its own Update, so the index into frames is the number of frames
// since the probe was made.
class InputProbe : public engine::Component {
 public:
  InputManager* input = nullptr;
  std::vector<Seen> frames;

 protected:
  void Update() override {
    frames.push_back({input->pointerDown, input->justPointerDown, input->justPointerUp, input->pointerDownPos});
  }
};

// The clock and the recordings share this step. At normal speed playback therefore moves on by
// exactly one sample a frame, which lets the tests compare frame k with sample k.
constexpr float kStep = 0.02f;

// Samples one recording frame apart, pressed where `pressed` says; sample i sits at (i, 1, 5).
std::vector<Sample> Recording(const std::vector<bool>& pressed) {
  // For {true, false} this gives a pressed sample at time 0 with x = 0 and a released one at time
  // 0.02 with x = 1. The x value tells which sample is being replayed.
  std::vector<Sample> out;
  float clock = 0;
  for (std::size_t i = 0; i < pressed.size(); ++i) {
    if (i > 0) clock += kStep;  // summed as the recorder sums its frame steps
    out.push_back({clock, Vector3(static_cast<float>(i), 1, 5), pressed[i]});
  }
  return out;
}

// This is a plain struct and not a test fixture, so that the table of bad recordings can build a
// new one for each case. The member initialisers run in declaration order and each uses objects
// made above it, so the order of the members matters.
struct DemoScene {
  engine::Scene scene;
  engine::Input& pointer = scene.AddSystem<engine::Input>();
  Main& main = scene.CreateGameObject("Main").AddComponent<Main>();
  InputManager& input = scene.CreateGameObject("Touch").AddComponent<InputManager>();
  engine::GameObject& camera = scene.CreateGameObject("Main Camera");
  engine::GameObject& root = scene.CreateGameObject("Level", &main.transform());
  Level& level = root.AddComponent<Level>();
  EnemyParent& parent = scene.CreateGameObject("Enemies", &root.transform()).AddComponent<EnemyParent>();
  DemoLevel& demo = root.AddComponent<DemoLevel>();
  std::vector<Enemy*> templates;
  InputProbe* probe = nullptr;
  engine::testing::LogRecorder log;

  DemoScene() {
    RegisterGameTypes();  // the templates are copied through the registry
    // These three are static and outlive the scene, so each new scene clears what an earlier one
    // may have left.
    Main::user = UserData{};
    Main::game = GameData{};
    Main::overrides = Main::Overrides{};
    main.setEnabled(false);  // no game loop: the test steps the level itself
    // The input manager is handed over explicitly, as the level and its demo reach it through
    // Main.
    main.input = engine::Ref<InputManager>(input);
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(kStep));
    camera.setTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.transform().setPosition({0, 1, -10});
    level.enemyParent = engine::Ref<EnemyParent>(parent);
    // This path appears in the logged errors and is what a recording's recordedLevel is checked
    // against.
    level.resourcePath = "Levels/demo";
    for (int i = 0; i < 2; ++i) {
      Enemy& e = scene.CreateGameObject("Template" + std::to_string(i), &parent.transform()).AddComponent<Enemy>();
      // The two templates stand apart, at x = 0 and x = 2, so a copy placed on the wrong
      // template's spot is noticed.
      e.transform().setLocalPosition({static_cast<float>(i) * 2, 0, 3});
      templates.push_back(&e);
      demo.enemyTemplates.emplace_back(e);
    }
    // Nine samples from 0 to 0.16 s hold two presses, samples 0 to 2 and samples 5 to 6. It starts
    // pressed and ends released, which puts an edge at the point where it loops.
    demo.inputs = Recording({true, true, true, false, false, true, true, false, false});
  }
  // The recording test points demoRecordFile at a file of its own. Clearing the overrides here
  // keeps the next scene from going into recording as well.
  ~DemoScene() { Main::overrides = Main::Overrides{}; }

  // Init as the game does, then a probe that runs after the level each frame.
  void Start() {
    // Init runs after the test body has adjusted the demo, because it is the step that checks the
    // recording and puts the templates away. Changes to inputs or recordedLevel must be made
    // before Start.
    level.Init(main);
    probe = &scene.CreateGameObject("Probe").AddComponent<InputProbe>();
    probe->input = &input;
  }
  // The list is rebuilt on each call because a new loop replaces the copies. Pointers kept from an
  // earlier call may belong to destroyed enemies and are fit for comparing only.
  std::vector<Enemy*> Copies() const {
    std::vector<Enemy*> out;
    for (const auto& e : demo.enemies) out.push_back(e.get());
    return out;
  }
};

struct DemoLevelTest : ::testing::Test, DemoScene {};

// The bare enemies of the fixture log their own complaints; these are the recorder's.
int DemoErrors(const engine::testing::LogRecorder& log) {
  // The test on the message text is added as 0 or 1. Errors that do not mention DemoLevel are left
  // out of the count.
  int n = 0;
  for (const engine::LogEntry& e : log.entries())
    n += e.type == engine::LogType::Error && e.message.find("DemoLevel") != std::string::npos;
  return n;
}

}  // namespace

TEST_F(DemoLevelTest, TheFirstStepSpawnsTheEnemiesFromTheTemplatesBeforeAnyInput) {
  Start();
  // No frame has run yet, so Init alone must have switched the templates off and taken them out of
  // the parent's list.
  for (Enemy* t : templates) EXPECT_FALSE(t->gameObject().activeSelf()) << "templates are put away at Init";
  EXPECT_TRUE(parent.enemies.empty()) << "templates do not count as the level's enemies";
  scene.Frame();
  const std::vector<Enemy*> copies = Copies();
  ASSERT_EQ(copies.size(), 2u);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(copies[i]->gameObject().activeInHierarchy());
    EXPECT_TRUE(copies[i]->Initialized());
    EXPECT_EQ(copies[i]->transform().parent(), &parent.transform());
    EXPECT_EQ(copies[i]->transform().localPosition(), templates[i]->transform().localPosition());
  }
  EXPECT_EQ(parent.enemies.size(), 2u) << "the copies count, so killing them wins the level";
  ASSERT_EQ(probe->frames.size(), 1u);
  EXPECT_TRUE(probe->frames[0].justDown) << "the recording starts pressed: its press is replayed at once";
}

TEST_F(DemoLevelTest, EachFrameReplaysItsSampleAndTheLastSampleStartsTheNextLoop) {
  Start();
  scene.RunFrames(10);
  // Frame k replays sample k as it was recorded; frame 8 reaches the last sample's time, so a new
  // loop starts there and replays the first press again (the last sample itself is never shown).
  const bool down[] = {1, 1, 1, 0, 0, 1, 1, 0, 1, 1};
  // The flags mark changes between neighbouring samples: up at 4 and down at 5 gives a press in
  // frame 5, down at 6 and up at 7 a release in frame 7. Frame 8 is a true press as well, since
  // frame 7 ended released.
  const bool justDown[] = {1, 0, 0, 0, 0, 1, 0, 0, 1, 0};
  const bool justUp[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
  const int sample[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
  ASSERT_EQ(probe->frames.size(), 10u);
  const engine::Camera& cam = *camera.GetComponent<engine::Camera>();
  for (int f = 0; f < 10; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_EQ(probe->frames[f].pointerDown, down[f]);
    EXPECT_EQ(probe->frames[f].justDown, justDown[f]);
    EXPECT_EQ(probe->frames[f].justUp, justUp[f]);
    // The recording holds world positions while the input manager holds screen positions, so the
    // expected value is the sample's position projected through the same camera.
    EXPECT_EQ(probe->frames[f].screen, cam.WorldToScreenPoint(demo.inputs[sample[f]].pos));
  }
}

TEST_F(DemoLevelTest, HalfHandTimeScaleLoopsATwoSecondRecordingEveryFourSeconds) {
  // 101 samples have 100 steps of 0.02 s between them, which makes 2 s. At half hand speed each
  // frame moves 0.01 s through the recording, so one loop takes 200 frames.
  demo.inputs = Recording(std::vector<bool>(101, false));  // 2 s
  demo.handTimeScale = 0.5f;
  Start();
  std::vector<int> loopStarts;
  Enemy* current = nullptr;
  for (int f = 0; f < 420; ++f) {
    scene.Frame();
    // A new loop spawns new copies, so a changed pointer marks its first frame. 420 frames take in
    // the starts near 0, 200 and 400 but not the one near 600.
    if (Copies().at(0) != current) loopStarts.push_back(f);
    current = Copies().at(0);
  }
  ASSERT_EQ(loopStarts.size(), 3u);
  EXPECT_EQ(loopStarts[0], 0);
  // Sums of 0.01 s and of 0.02 s steps round apart, so the end may land a frame either side.
  EXPECT_NEAR(loopStarts[1] - loopStarts[0], 200, 1) << "4 s of 0.02 s frames";
  EXPECT_NEAR(loopStarts[2] - loopStarts[1], 200, 1);
}

TEST_F(DemoLevelTest, TheTimeScaleIsWrittenEveryFrame) {
  demo.timeScale = 0.5f;
  Start();
  scene.Frame();
  EXPECT_FLOAT_EQ(scene.time().timeScale(), 0.5f);
  scene.time().setTimeScale(1);  // a hit stop ending, say
  // One frame is enough to bring back 0.5, so the demo has to write the scale in each step and not
  // just once at the start.
  scene.Frame();
  EXPECT_FLOAT_EQ(scene.time().timeScale(), 0.5f);
}

TEST_F(DemoLevelTest, ResetDestroysTheCopiesAndTheNextStepStartsOver) {
  Start();
  scene.RunFrames(3);
  const std::vector<Enemy*> first = Copies();
  // Refs are kept beside the raw pointers because a Ref tests false once its object is gone, while
  // a raw pointer cannot tell.
  std::vector<engine::Ref<Enemy>> old(first.begin(), first.end());
  demo.Reset();
  // The list empties inside Reset, while the objects themselves may last until the end of the
  // frame. Code that runs after Reset must not take the old enemies for copies in use.
  EXPECT_TRUE(demo.enemies.empty());
  scene.Frame();
  for (const auto& e : old) EXPECT_FALSE(e) << "gone at the end of the frame";
  EXPECT_EQ(Copies().size(), 2u) << "a fresh set";
  EXPECT_TRUE(probe->frames.back().justDown) << "from the first sample again";
}

TEST(DemoLevelBadTest, ABadRecordingLeavesAnOrdinaryLevelAndOneError) {
  // The NaN goes into a position while the times stay in order, so that case can only be caught by
  // the check for real numbers.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Sample> inputs;
    std::string recordedLevel;
    std::string message;
  };
  const Case cases[] = {
      {"cut short", {{0, {}, true}}, "", "Levels/demo: DemoLevel.inputs: 1 sample, a recording needs at least 2"},
      {"back in time", {{0, {}, true}, {0.1f, {}, true}, {0.05f, {}, false}}, "",
       "Levels/demo: DemoLevel.inputs[2].time: 0.050000 comes before the previous sample's 0.100000"},
      {"not a number", {{0, {}, true}, {0.1f, {nan, 0, 0}, false}}, "",
       "Levels/demo: DemoLevel.inputs[1]: time and pos must be numbers"},
      {"another level's", Recording({true, false, false}), "Levels/level_003",
       "Levels/demo: DemoLevel.inputs: recorded for Levels/level_003, not for this level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own scene and log, so the count of one error belongs to this recording
    // alone.
    DemoScene f;
    f.demo.inputs = c.inputs;
    f.demo.recordedLevel = c.recordedLevel;
    f.Start();
    f.scene.RunFrames(3);
    // Three frames have run and there is still one error: a bad recording is reported once, not
    // again in each step.
    EXPECT_EQ(DemoErrors(f.log), 1);
    EXPECT_TRUE(f.log.contains(engine::LogType::Error, c.message + "; the level plays without its demo"));
    EXPECT_FALSE(f.demo.playable());
    EXPECT_TRUE(f.demo.enemies.empty());
    EXPECT_EQ(f.parent.enemies.size(), 2u) << "the templates stay the level's enemies";
    // When the recording is refused the templates are not put away. They stay active and counted,
    // so the level can still be won by killing them.
    for (Enemy* t : f.templates) EXPECT_TRUE(t->gameObject().activeSelf());
  }
}

TEST_F(DemoLevelTest, ARecordingNoLongerThanOneStepStopsInsteadOfRestartingForEver) {
  // The recording lasts 0.01 s and one step is 0.02 s, so each step would pass the end and begin a
  // new loop with new enemies. The demo has to give up after one error instead.
  demo.inputs = {{0, {}, true}, {0.01f, {}, false}};
  Start();
  scene.RunFrames(3);
  EXPECT_EQ(DemoErrors(log), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "not longer than one playback step"));
  EXPECT_FALSE(demo.playable());
}

TEST_F(DemoLevelTest, RecordingStartsAtTheFirstPressAndIsWrittenIntoTheLevelFile) {
  // The process id in the name keeps test runs going on at the same time from writing to the same
  // file.
  const auto file = std::filesystem::temp_directory_path() / ("demo-record-" + std::to_string(getpid()) + ".prefab");
  {
    // The inner block closes the stream, so the text is on disk before the demo looks at the file.
    std::ofstream out(file);
    out << R"({"name": "demo", "components": [{"type": "Level"}, {"type": "DemoLevel", "fields": {"record": true}}],
               "children": [{"name": "Ground"}]})";
  }
  Main::overrides.demoRecordFile = file;
  Player& player = scene.CreateGameObject("Player", &root.transform()).AddComponent<Player>();
  engine::GameObject& marker = scene.CreateGameObject("Marker");
  // The recorded positions come from the player's target. Moving the marker is how this test
  // chooses them.
  player.target = engine::Ref<engine::Transform>(marker.transform());
  level.player = engine::Ref<Player>(player);
  // The fixture's ready-made samples are removed, so whatever is found later was recorded in this
  // run.
  demo.inputs.clear();
  Start();
  // Nothing in the test sets the flag on this component. The override with the file name is what
  // turned recording on.
  EXPECT_TRUE(demo.record);

  scene.RunFrames(3);  // no press yet
  EXPECT_TRUE(demo.inputs.empty());
  EXPECT_EQ(Copies().size(), 2u) << "the recording is made against the enemies the replay shows";
  const float xs[] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    marker.transform().setPosition({xs[i], 0, 4});
    // The queued Down event is sent once and starts the recording. The pressed state of the
    // samples comes from the input manager's flag on the next line, giving true, true, false.
    if (i == 0) pointer.QueuePointer({engine::PointerEvent::Type::Down, 0, {10, 10}});
    input.pointerDown = i < 2;
    scene.Frame();
  }
  ASSERT_EQ(demo.inputs.size(), 3u);
  EXPECT_EQ(demo.inputs[0].time, 0.0f) << "the clock starts in the press frame";
  // The first sample is at 0 and each frame adds 0.02 s, so the third is at 0.04 s. The frames
  // before the press do not count.
  EXPECT_FLOAT_EQ(demo.inputs[2].time, 2 * kStep);
  EXPECT_EQ(demo.inputs[1].pos, Vector3(2, 0, 4));
  EXPECT_FALSE(demo.inputs[2].pointerDown);

  // Removing the level is what triggers the write, so the file must not be read before this line.
  scene.DestroyImmediate(root);  // the level goes: the recording is written
  std::ifstream in(file);
  const nlohmann::json doc = nlohmann::json::parse(in);
  std::filesystem::remove(file);
  ASSERT_EQ(doc["components"].size(), 2u);
  EXPECT_EQ(doc["components"][0]["type"], "Level") << "the rest of the file is kept";
  EXPECT_EQ(doc["children"][0]["name"], "Ground");
  const nlohmann::json& fields = doc["components"][1]["fields"];
  // The file started with record set to true. If that stayed, the next load would record again
  // instead of playing.
  EXPECT_FALSE(fields.contains("record")) << "a written recording plays next time";
  EXPECT_EQ(fields["recordedLevel"], "Levels/demo");
  ASSERT_EQ(fields["inputs"].size(), 3u);
  EXPECT_EQ(fields["inputs"][1]["pos"], nlohmann::json::array({2.0, 0.0, 4.0}));
  EXPECT_EQ(fields["inputs"][0]["pointerDown"], true);
}

TEST(DemoLevelWriteTest, ALevelFileWithoutADemoLevelIsRefusedAndLeftAlone) {
  const auto file = std::filesystem::temp_directory_path() / ("demo-none-" + std::to_string(getpid()) + ".prefab");
  const std::string text = R"({"name": "plain", "components": [{"type": "Level"}]})";
  // The unnamed stream closes at the end of this statement, so the text is complete on disk when
  // the next call opens the file.
  std::ofstream(file) << text;
  std::string error;
  EXPECT_FALSE(DemoLevel::WriteRecording(file, "Levels/plain", {{0, {}, true}, {1, {}, false}}, &error));
  EXPECT_EQ(error, file.string() + ": components: no DemoLevel on the root object");
  // The check that can be made before recording gives the same message as the write itself, so an
  // unfit file can be turned down before anyone plays for it.
  EXPECT_EQ(DemoLevel::CheckRecordingTarget(file), error);
  std::ifstream in(file);
  // The whole text is compared, because a refused write must not even reformat the file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  std::filesystem::remove(file);
}
