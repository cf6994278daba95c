// The game loop end to end on fixture levels: a scene with the services, Main and small level
// templates whose rules end them after a few frames.
#include "engine/core/serialize.h"
#include "engine/core/type_builder.h"
#include "game/main/main.h"

#include <gtest/gtest.h>

#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "engine/core/player_prefs.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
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
  bool IsCompleted() override { return ++seen_ > frames; }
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
  engine::Routine Open() override {
    co_yield nullptr;
    Main::user.handName = pick;
  }
};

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
    r.RegisterComponent<FrameRule>("FrameRule");
    r.RegisterComponent<EndAfter>("EndAfter");
    assets.Write("Orvane/buildVersion.txt", "3");
    assets.Write("Levels/win.prefab", R"({"name": "win", "components": [{"type": "Level"}, {"type": "FrameRule", "fields": {"frames": 3}}]})");
    assets.Write("Levels/lose.prefab", R"({"name": "lose", "components": [{"type": "Level"}, {"type": "EndAfter"}]})");
    assets.Write("Levels/again.prefab", R"({"name": "again", "components": [{"type": "Level"}, {"type": "EndAfter", "fields": {"retry": true}}]})");
    std::ofstream(data.root() / "build.json") << R"({"max_sdk_key":"k","max_interstitial_ad_unit_id":"0123456789abcdef",
      "max_rewarded_ad_unit_id":"0123456789abcdef","max_banner_ad_unit_id":"0123456789abcdef","adjust_app_token":"abcdefghijkl"})";
    Orvane::HybridCasual::LocalSaveDataUtility::SetDirectory(data.root());
    Main::overrides = {};
  }
  ~MainTest() override {
    services.reset();
    scene.reset();
    Main::overrides = {};
  }

  // A fresh launch: scene, services and Main with the given table text.
  void Launch(const std::string& table) {
    assets.Write("LevelTables/Test.txt", table);
    services.reset();
    scene.reset();
    prefs = std::make_unique<engine::PlayerPrefs>(data.root() / "prefs.json");
    paths.persistentDataPath = data.root();
    paths.dataPath = data.root();
    scene = std::make_unique<engine::Scene>();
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
    root.SetActive(false);
    main = &root.AddComponent<Main>();
    main->levelTables = {resources.Load<engine::TextAsset>("LevelTables/Test")};
    root.SetActive(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene->Frame();
      services->firebaseSdk().WaitForReleasedChecks();
    }
  }
  std::vector<std::string> Results() const {
    std::vector<std::string> out;
    for (auto& e : main->report()) out.push_back(e.path + " " + e.result);
    return out;
  }
  UserData Saved() const {
    UserData u;
    Orvane::HybridCasual::LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, u);
    return u;
  }
};

}  // namespace

TEST_F(MainTest, OutcomesSaveAndAdvanceAsTheFlowSays) {
  Launch("win\nlose\nagain\n");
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
  Launch("missing\n\nwin");
  Frames(10);
  const auto report = main->FinalReport();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0].path, "Levels/win");
  EXPECT_EQ(report[0].index, 2) << "two failed paths advanced the index";
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "Path: Levels/missing が存在しません"));
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "Path: Levels/ が存在しません"));
  EXPECT_FALSE(main->fatalError());

  Launch("nope1\nnope2");
  Frames(5);
  EXPECT_TRUE(main->fatalError());
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "no level of the table"));
}

TEST_F(MainTest, ADifferentHandFromTheWindowRestartsTheLevel) {
  Launch("lose");
  engine::GameObject& ui = scene->CreateGameObject("Ui");
  UiButton& button = ui.AddComponent<UiButton>();
  PickingWindow& window = ui.AddComponent<PickingWindow>();
  main->selectHandButton = engine::Ref<UiButton>(button);
  main->selectHandWindow = engine::Ref<SelectHandWindow>(window);
  Frames(1);
  window.pick = "HandCat";
  button.Click();
  Frames(3);
  ASSERT_FALSE(main->report().empty());
  EXPECT_EQ(main->report()[0].result, "hand_change");
  EXPECT_EQ(Main::user.handName, "HandCat");

  // Choosing the hand already worn lets the level go on.
  window.pick = "HandCat";
  button.Click();
  Frames(2);
  EXPECT_EQ(main->report().size(), 1u);
}

TEST_F(MainTest, OverlayDecisionTable) {
  struct Case {
    bool ready;
    float timer;
    double hide, played;
    bool shown;
  };
  const Case cases[] = {
      {true, 30.0f, 600, 100, true},   {false, 30.0f, 600, 100, false}, {true, 29.5f, 600, 100, false},
      {true, 29.6f, 600, 600, false},  {true, 29.6f, -1, 1e9, true},    {true, 40.0f, 300, 299.9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ready << " " << c.timer << " " << c.hide << " " << c.played);
    EXPECT_EQ(ShouldShowLevelComplete(c.ready, c.timer, c.hide, c.played), c.shown);
  }
}
