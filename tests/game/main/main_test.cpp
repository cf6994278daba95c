// The game loop end to end on fixture levels: a scene with the services, Main and small level
// templates whose rules end them after a few frames.
#include "engine/core/serialize.h"
#include "engine/core/type_builder.h"
#include "game/main/main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "engine/core/player_prefs.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "game/hud/main_ui.h"
#include "game/level/level.h"
#include "game/register.h"
#include "game/windows/hand_windows.h"
#include "game/windows/ui_button.h"
#include "services/hybrid_casual/local_save_data_utility.h"
#include "services/sdk/local_firebase_sdk.h"
#include "services/services_host.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// Completes after `frames` checks.
class FrameRule : public CompleteRule {
 public:
  int frames = 3;
  void Init(Level&) override { seen_ = 0; }
  // Asking changes the answer: with frames at 3 the first three calls say no and the fourth says
  // yes. The level has to ask once per step for the count to match its frames.
  bool IsCompleted() override { return ++seen_ > frames; }
  // Reflection is what lets the prefab text below set the field by name.
  static void Reflect(engine::TypeBuilder<FrameRule>& t) { t.Field("frames", &FrameRule::frames); }

 private:
  int seen_ = 0;
};

// Ends its level as lost (or as a silent restart) after `frames` frames.
class EndAfter : public engine::Component {
 public:
  int frames = 3;
  bool retry = false;
  static void Reflect(engine::TypeBuilder<EndAfter>& t) { t.Field("frames", &EndAfter::frames).Field("retry", &EndAfter::retry); }

 protected:
  void Update() override {
    // The counter passes zero once and then runs on below it, so the level is ended a single time
    // even if the component goes on updating.
    if (--frames != 0) return;
    Level* level = GetComponent<Level>();
    if (retry)
      level->SetRetry(true);
    else
      level->Death();
  }
};

// A select-hand window that picks a hand.
class PickingWindow : public SelectHandWindow {
 public:
  std::string pick;
  // Open is a routine that gives up one step before it writes the hand. Like a real window, its
  // result arrives in a later frame than the click.
  engine::Routine Open() override {
    co_yield nullptr;
    Main::user.handName = pick;
  }
};

// The data directory belongs to the fixture and not to a launch, so saves and preferences last
// from one Launch to the next within a test. That is how a second start of the game is played out.
struct MainTest : ::testing::Test {
  testing_support::AssetDir assets;
  testing_support::AssetDir data;
  std::unique_ptr<engine::PlayerPrefs> prefs;
  engine::Paths paths;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<Orvane::HyperCasual::ServicesHost> services;
  Main* main = nullptr;

  MainTest() {
    RegisterGameTypes();
    auto& r = engine::TypeRegistry::Global();
    // The two helper types are registered by the names that the prefabs below use, so this must
    // come before a level is loaded.
    r.RegisterComponent<FrameRule>("FrameRule");
    r.RegisterComponent<EndAfter>("EndAfter");
    assets.Write("Orvane/buildVersion.txt", "3");
    // This level ends as won through its rule. The next two carry no rule of their own and are
    // ended by EndAfter, one as lost and one as a restart.
    assets.Write("Levels/win.prefab", R"({"name": "win", "components": [{"type": "Level"}, {"type": "FrameRule", "fields": {"frames": 3}}]})");
    assets.Write("Levels/lose.prefab", R"({"name": "lose", "components": [{"type": "Level"}, {"type": "EndAfter"}]})");
    assets.Write("Levels/again.prefab", R"({"name": "again", "components": [{"type": "Level"}, {"type": "EndAfter", "fields": {"retry": true}}]})");
    // This build.json is handed to the services through their options. The file of the same name
    // under config is a different one and holds the save key.
    std::ofstream(data.root() / "build.json") << R"({"max_sdk_key":"k","max_interstitial_ad_unit_id":"0123456789abcdef",
      "max_rewarded_ad_unit_id":"0123456789abcdef","max_banner_ad_unit_id":"0123456789abcdef","adjust_app_token":"abcdefghijkl"})";
    // The install's settings: the save key the tests' records are scrambled with.
    data.Write("config/build.json", R"({"save_key": "stretchy"})");
    // The save directory is shared by the whole process and has to be set before the first Save,
    // which some tests make before they launch.
    Orvane::HybridCasual::LocalSaveDataUtility::SetDirectory(data.root());
    Main::overrides = {};
  }
  ~MainTest() override {
    // The services were installed into the scene, so they are taken down before it.
    services.reset();
    scene.reset();
    Main::overrides = {};
  }

  // A fresh launch: scene, services and Main with the given table text.
  void Launch(const std::string& table) {
    assets.Write("LevelTables/Test.txt", table);
    LaunchTables({"Test"});
  }
  // A launch offering these tables (written beforehand) to the "LevelTable" test; the seed stands
  // for the device's own randomness.
  void LaunchTables(const std::vector<std::string>& tables, int seed = 0) {
    services.reset();
    // The old scene was given a plain pointer to the preferences. It has to be gone before the
    // next line replaces them.
    scene.reset();
    // The preferences are read again from the same file, so what an earlier launch stored there is
    // found again, as after a real restart.
    prefs = std::make_unique<engine::PlayerPrefs>(data.root() / "prefs.json");
    paths.persistentDataPath = data.root();
    paths.dataPath = data.root();
    scene = std::make_unique<engine::Scene>();
    // The seed has to be in place before Main starts, because the draw of the level table happens
    // during its start.
    scene->random().InitState(seed);
    auto& resources = scene->AddSystem<engine::Resources>(assets.root());
    scene->SetService(prefs.get());
    scene->SetService(&paths);
    Orvane::HyperCasual::ServicesOptions options;
    options.dataDir = data.root();
    options.buildConfigFile = data.root() / "build.json";
    options.standInMain = false;
    std::string error;
    services = Orvane::HyperCasual::InstallServices(*scene, options, &error);
    ASSERT_TRUE(services) << error;
    engine::GameObject& root = scene->CreateGameObject("Main");
    // The object is switched off while Main is added and given its tables. Otherwise Main could
    // start with its own list before the test's tables are in place.
    root.SetActive(false);
    main = &root.AddComponent<Main>();
    main->levelTables.clear();
    for (const std::string& t : tables) main->levelTables.push_back(resources.Load<engine::TextAsset>("LevelTables/" + t));
    // Switching the object on lets Main start, so everything it needs has to be set above this
    // line.
    root.SetActive(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene->Frame();
      services->firebaseSdk().WaitForReleasedChecks();
    }
  }
  // Joins path and outcome, as in "Levels/win completed", so one comparison checks both.
  std::vector<std::string> Results() const {
    std::vector<std::string> out;
    for (auto& e : main->report()) out.push_back(e.path + " " + e.result);
    return out;
  }
  // Loads the record from disk instead of looking at Main::user, so a test sees what a new start
  // would find and not what is merely in memory.
  UserData Saved() const {
    UserData u;
    Orvane::HybridCasual::LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, u);
    return u;
  }
};

}  // namespace

TEST_F(MainTest, OutcomesSaveAndAdvanceAsTheFlowSays) {
  Launch("win\nlose\nagain\n");
  // 200 frames leave room for several levels and their end waits. The third entry of the table is
  // never reached, because the lost level keeps its place and the index stays at 1.
  Frames(200);
  const auto results = Results();
  ASSERT_GE(results.size(), 4u);
  EXPECT_EQ(results[0], "Levels/win completed");
  EXPECT_EQ(results[1], "Levels/lose failed");
  EXPECT_EQ(results[2], "Levels/lose failed") << "a failed level is played again";
  EXPECT_EQ(Main::user.level, 1);
  EXPECT_EQ(Saved().level, 1) << "the completed level was saved";
}

TEST_F(MainTest, RetryRestartsWithoutSavingAndTheIndexWraps) {
  // 10 entries, saved index 23: the fourth entry plays.
  {
    UserData u;
    // 23 modulo 10 is 3, which picks the entry "again", the only one that does not win. The report
    // and the save keep the full 23, and wrapping is used only to choose the path.
    u.level = 23;
    u.Save();
  }
  Launch("win\nwin\nwin\nagain\nwin\nwin\nwin\nwin\nwin\nwin");
  Frames(60);
  const auto results = Results();
  ASSERT_GE(results.size(), 2u);
  EXPECT_EQ(main->report()[0].index, 23);
  EXPECT_EQ(results[0], "Levels/again retry");
  EXPECT_EQ(results[1], "Levels/again retry");
  EXPECT_EQ(Saved().level, 23);
}

TEST_F(MainTest, MissingPathsAreSkippedAndATableOfNoneStopsTheRun) {
  engine::testing::LogRecorder logs;
  // The table has three entries and the empty line is one of them. Indexes 0 and 1 fail to load,
  // and play begins at index 2.
  Launch("missing\n\nwin");
  Frames(10);
  const auto report = main->FinalReport();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0].path, "Levels/win");
  EXPECT_EQ(report[0].index, 2) << "two failed paths advanced the index";
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "Path: Levels/missing が存在しません"));
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "Path: Levels/ が存在しません"));
  EXPECT_FALSE(main->fatalError());

  // With no path that loads, the search must stop after the table has been tried, not go round it
  // for ever.
  Launch("nope1\nnope2");
  Frames(5);
  EXPECT_TRUE(main->fatalError());
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "no level of the table"));
}

TEST_F(MainTest, TheLevelIndexStopsAtItsTopAndLoadsBackThere) {
  constexpr int kTop = std::numeric_limits<int>::max();
  {
    UserData u;
    // Adding one to this value would overflow a signed int, so a won level must leave it alone.
    // The remainder by 3 does not matter, as all three entries can be won.
    u.level = kTop;
    u.killCount = kTop;
    u.Save();
  }
  Launch("win\nwin\nwin");
  Frames(200);
  ASSERT_GE(main->report().size(), 2u);
  EXPECT_EQ(main->report()[0].index, kTop);
  EXPECT_EQ(main->report()[1].index, kTop) << "won levels keep the index at its top";
  EXPECT_EQ(Saved().level, kTop);
  // The second launch reads the record that the first one wrote, which checks that the top value
  // also survives being saved and loaded.
  Launch("win");
  Frames(3);
  // FinalReport is asked here because after three frames the level may still be running, and it
  // also covers a level that has not ended yet.
  ASSERT_FALSE(main->FinalReport().empty());
  EXPECT_EQ(main->FinalReport()[0].index, kTop) << "the next start does not reset the player to 0";
}

TEST_F(MainTest, AKeySettingThatIsNotValidStopsTheStartAndTouchesNoSave) {
  struct Case {
    const char* name;
    const char* settings;  // config/build.json; nullptr: no file
    const char* problem;   // part of the logged reason
  };
  // The accented key is seven characters long but takes eight bytes in UTF-8, so a check on byte
  // length alone would let it through. The key "stretch" is plain ASCII and fails on length.
  const Case cases[] = {
      {"no settings file", nullptr, "config/build.json"},
      {"no save_key", R"({"max_sdk_key": "k"})", "no setting \"save_key\""},
      {"save_key not a string", R"({"save_key": 12345678})", "\"save_key\" must be a string"},
      {"seven characters", R"({"save_key": "stretch"})", "\"save_key\" must be 8 printable ASCII characters"},
      {"not ASCII", R"({"save_key": "str\u00e9tch"})", "\"save_key\" must be 8 printable ASCII characters"},
      {"settings not JSON", R"({"save_key": )", "not valid JSON"},
  };
  {
    // This save is made while the fixture's valid key is still in place, so there is a real record
    // that the failed starts could damage.
    UserData u;
    u.level = 7;
    u.Save();
  }
  // The raw bytes are kept, so the loop can tell an untouched file from one that was written again
  // with the same content.
  const std::string saved = *engine::ReadFile(data.root() / UserData::_fileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old settings go first, so the case without settings finds no file at all instead of the
    // one from the case before.
    std::filesystem::remove(data.root() / "config" / "build.json");
    if (c.settings) data.Write("config/build.json", c.settings);
    engine::testing::LogRecorder logs;
    Launch("win");
    Frames(3);
    EXPECT_TRUE(main->fatalError());
    EXPECT_NE(main->startProblem().find(c.problem), std::string::npos) << main->startProblem();
    EXPECT_TRUE(logs.contains(engine::LogType::Error, "cannot start without the save key"));
    // FinalReport would name a level that had begun but not ended, so an empty one shows that none
    // was started.
    EXPECT_TRUE(main->FinalReport().empty()) << "no level plays";
    EXPECT_EQ(*engine::ReadFile(data.root() / UserData::_fileName), saved);
    // A save that cannot be read for want of a key is not a damaged save, so it must not be set
    // aside as corrupt.
    EXPECT_FALSE(std::filesystem::exists(data.root() / "user_data.txt.corrupt"));
  }
  // With the key mended the same save plays on.
  data.Write("config/build.json", R"({"save_key": "stretchy"})");
  Launch("win");
  Frames(3);
  EXPECT_FALSE(main->fatalError());
  ASSERT_FALSE(main->FinalReport().empty());
  // Level 7 comes back, so none of the six failed starts cost the player the record.
  EXPECT_EQ(main->FinalReport()[0].index, 7);
}

TEST_F(MainTest, ALevelTableSavedWithAByteOrderMarkPlaysItsFirstLevel) {
  engine::testing::LogRecorder logs;
  // The first three bytes are the UTF-8 byte order mark. If they stayed in the text, the first
  // path would not match a level and would be skipped with a "Path: " error.
  Launch("\xEF\xBB\xBFwin\nlose");
  Frames(3);
  ASSERT_FALSE(main->FinalReport().empty());
  EXPECT_EQ(main->FinalReport()[0].path, "Levels/win");
  EXPECT_EQ(main->FinalReport()[0].index, 0);
  EXPECT_FALSE(logs.contains(engine::LogType::Error, "Path: "));
}

TEST_F(MainTest, ADifferentHandFromTheWindowRestartsTheLevel) {
  Launch("lose");
  engine::GameObject& ui = scene->CreateGameObject("Ui");
  UiButton& button = ui.AddComponent<UiButton>();
  PickingWindow& window = ui.AddComponent<PickingWindow>();
  // Button and window are connected before the first frame runs, so Main finds them when it
  // starts.
  main->selectHandButton = engine::Ref<UiButton>(button);
  main->selectHandWindow = engine::Ref<SelectHandWindow>(window);
  // The level must be running before the click, since the test is about a choice that interrupts
  // it.
  Frames(1);
  window.pick = "HandCat";
  button.Click();
  Frames(3);
  ASSERT_FALSE(main->report().empty());
  // The level would soon have ended as failed by itself. A first entry of hand_change shows that
  // the new hand ended it before that.
  EXPECT_EQ(main->report()[0].result, "hand_change");
  EXPECT_EQ(Main::user.handName, "HandCat");

  // Choosing the hand already worn lets the level go on.
  window.pick = "HandCat";
  button.Click();
  Frames(2);
  // A second entry would mean that picking the same hand had restarted the level as well.
  EXPECT_EQ(main->report().size(), 1u);
}

TEST_F(MainTest, OverlayDecisionTable) {
  struct Case {
    bool ready;
    float timer;
    double hide, played;
    bool shown;
  };
  // Being ready is required in every case. The timer fails at 29.5 and passes at 29.6, and the
  // played time must be below the hide limit: 299.9 of 300 shows and 600 of 600 does not. A limit
  // of -1 turns that check off, so even 1e9 is shown.
  const Case cases[] = {
      {true, 30.0f, 600, 100, true},   {false, 30.0f, 600, 100, false}, {true, 29.5f, 600, 100, false},
      {true, 29.6f, 600, 600, false},  {true, 29.6f, -1, 1e9, true},    {true, 40.0f, 300, 299.9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ready << " " << c.timer << " " << c.hide << " " << c.played);
    EXPECT_EQ(ShouldShowLevelComplete(c.ready, c.timer, c.hide, c.played), c.shown);
  }
}

// A won level shows the cleared mark during its end wait, and the mark is gone once the next
// level plays; the end's timing is the flow's own.
TEST_F(MainTest, AWonLevelShowsTheClearedMarkUntilTheNextLevel) {
  Launch("win\nlose\n");
  engine::GameObject& hud = scene->CreateGameObject("MainUi");
  MainUi& ui = hud.AddComponent<MainUi>();
  engine::GameObject& mark = scene->CreateGameObject("Cleared", &hud.transform());
  // The mark starts switched off, so each frame in which it is seen active comes from the game
  // flow.
  mark.SetActive(false);
  ui.clearedMark = engine::Ref<engine::Transform>(mark.transform());
  main->mainUi = engine::Ref<MainUi>(ui);
  int shownFrames = 0;
  // Frames run one at a time so that those with the mark can be counted. The loop ends once the
  // lost level is in the report too, and 200 frames are the limit if it never gets there.
  for (int i = 0; i < 200 && main->report().size() < 2; ++i) {
    Frames(1);
    if (mark.activeSelf()) {
      ++shownFrames;
      // A level enters the report only after its end wait. A mark seen with an entry already there
      // would have stayed into the next level.
      EXPECT_TRUE(main->report().empty()) << "shown only while the won level ends";
    }
  }
  ASSERT_EQ(Results().size(), 2u);
  EXPECT_EQ(Results()[0], "Levels/win completed");
  // 0.5 s at 60 frames a second is 30 frames, with two either way for where the wait begins and
  // ends.
  EXPECT_NEAR(shownFrames, 30, 2) << "the 0.5 s wait at 60 frames a second";
  EXPECT_FALSE(mark.activeSelf()) << "a failed level shows no mark";
}

TEST_F(MainTest, NewPlayersAreSplitBetweenTheTablesAndEachKeepsTheTableItStartedWith) {
  // Each table holds one level that the other does not have, so the loaded paths show which table
  // is really in use, whatever name is reported.
  assets.Write("Levels/first.prefab", R"({"name": "first", "components": [{"type": "Level"}, {"type": "FrameRule"}]})");
  assets.Write("Levels/second.prefab", R"({"name": "second", "components": [{"type": "Level"}, {"type": "FrameRule"}]})");
  assets.Write("LevelTables/One.txt", "first\n");
  assets.Write("LevelTables/Two.txt", "second\n");
  std::map<std::string, int> players;
  // The seeds are fixed, so the split over the 16 players comes out the same in each run and the
  // limits at the end cannot fail by chance.
  for (int seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    // A new player: nothing saved yet.
    for (const auto& entry : std::filesystem::directory_iterator(data.root()))
      if (entry.path().filename() != "config" && entry.path().filename() != "build.json") std::filesystem::remove_all(entry.path());
    // The two settings files were spared above because a launch needs them. Everything else is
    // gone, so no earlier choice is found and the table is drawn anew.
    LaunchTables({"One", "Two"}, seed);
    Frames(10);
    const std::string drawn = main->levelTableName;
    ASSERT_TRUE(drawn == "One" || drawn == "Two") << drawn;
    ++players[drawn];
    EXPECT_EQ(main->levelPaths, std::vector<std::string>{drawn == "One" ? "Levels/first" : "Levels/second"});
    // The same player again, whatever the device draws this time.
    for (int again : {seed + 100, seed + 200}) {
      LaunchTables({"One", "Two"}, again);
      Frames(10);
      EXPECT_EQ(main->levelTableName, drawn) << "a player keeps the table they started with";
    }
  }
  // At least 3 of 16 is a loose limit. It rules out a draw that nearly always gives one table
  // without asking for an even split.
  EXPECT_GE(players["One"], 3) << "both tables get new players";
  EXPECT_GE(players["Two"], 3);
}
