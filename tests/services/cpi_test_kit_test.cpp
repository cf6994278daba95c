/*
 * Runs the kit that owns the save record and the analytics, from its creation by a launcher to its
 * save on pause. The launcher builds the kit from a prefab template during a frame, and the kit
 * then loads or creates its record and starts the attribution adapter. Preferences live in a
 * temporary directory, so each run begins as a first open.
 */
#include "services/cpi_test_kit.h"

#include "engine/core/resources.h"
#include "services_fixture.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

TEST(CpiTestKitLauncherTest, CreatesTheKitFromItsTemplateOnlyWhenNoneExists) {
  RegisterServiceTypes();
  testing_support::AssetDir assets;
  // The kit's "adjust" field refers to component id 2, so the wrapper must keep that id for the
  // reference to resolve.
  assets.Write("Orvane/HyperCasual/Prefabs/CpiKit.prefab", R"({
    "name": "CpiKit", "id": 1,
    "components": [
      {"type": "Orvane.HyperCasual.AdjustWrapper", "id": 2, "fields": {"engagementEventInterval": 12}},
      {"type": "Orvane.HyperCasual.CpiTestKit", "id": 3, "fields": {"adjust": {"id": 2}}}
    ]})");
  TempDir dir;
  engine::PlayerPrefs prefs(dir.path() / "prefs.json");
  FakeAdjustSdk adjust;
  SdkServices sdks{nullptr, &adjust};
  engine::Scene scene;
  scene.AddSystem<engine::Resources>(assets.root());
  scene.SetService(&prefs);
  scene.SetService(&sdks);
  scene.CreateGameObject("Launcher").AddComponent<CpiTestKitLauncher>();
  // A second launcher in the same scene must find the first one's kit and create nothing.
  scene.CreateGameObject("Launcher2").AddComponent<CpiTestKitLauncher>();
  scene.RunFrames(2);
  const auto kits = scene.FindObjectsOfType<CpiTestKit>();
  ASSERT_EQ(kits.size(), 1u);
  EXPECT_EQ(kits[0]->state(), CpiTestKit::State::Ready);
  ASSERT_TRUE(kits[0]->adjust);
  EXPECT_EQ(kits[0]->adjust->engagementEventInterval, 12);
  EXPECT_TRUE(adjust.config) << "the kit started the attribution adapter";
  EXPECT_EQ(QueueNames(*kits[0]->analytics()), (std::vector<std::string>{"ov_first_open", "ov_session_start"}));
  EXPECT_TRUE(prefs.HasKey(CpiTestKit::kSaveKey)) << "a new record is saved at once";
}

TEST(CpiTestKitLauncherTest, MissingTemplateIsLogged) {
  testing_support::AssetDir assets;
  engine::Scene scene;
  scene.AddSystem<engine::Resources>(assets.root());
  scene.CreateGameObject("Launcher").AddComponent<CpiTestKitLauncher>();
  // Recording starts after the component is added, so the error has to come from the frame itself.
  engine::testing::LogRecorder log;
  scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "CpiTestKitLauncher: no object template at Orvane/HyperCasual/Prefabs/CpiKit"));
}

TEST(CpiTestKitTest, CountsPlayTimeAndSavesOnPause) {
  TempDir dir;
  ServiceScene s(dir.path(), 0.5);
  s.scene->RunFrames(4);
  EXPECT_EQ(s.kit->state(), CpiTestKit::State::Ready);
  // Frames of 0.5 s are capped at a third of a second, so four add about 1.33 s and not 2. The
  // float is widened before multiplying to carry the same rounding as the code.
  EXPECT_DOUBLE_EQ(s.kit->saveData()->totalPlayTime, 4 * static_cast<double>(1.0f / 3.0f)) << "capped frames";
  s.kit->OnApplicationPause(true);
  // A second PlayerPrefs reads the file again, which proves the pause wrote to disk and not just
  // to memory.
  engine::PlayerPrefs reread(dir.path() / "prefs.json");
  EXPECT_NE(reread.GetString(CpiTestKit::kSaveKey).find("\"levelIndex\":0"), std::string::npos);
  EXPECT_EQ(reread.GetString(CpiTestKit::kSaveKey).find("\"totalPlayTime\":0.0"), std::string::npos);
}

}  // namespace
}  // namespace services_test
