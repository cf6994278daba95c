// Two launches of the installed services on one data folder, as `stretchy --headless --frames 600`
// runs them, read back from <data>/sdk/*.jsonl and <data>/prefs.json.
#include "engine/core/file_io.h"
#include "engine/core/resources.h"
#include "engine/core/serialize.h"
#include "services/sdk/local_firebase_sdk.h"
#include "services/services_host.h"
#include "services_fixture.h"
#include "tests/support/asset_dir.h"

namespace services_test {
namespace {

// Prepares what an installed game finds: assets with a build version, an install folder and a
// build config. Each Launch() builds a new scene on the same folder, so preferences and event
// files carry over from run to run.
class ServicesEndToEndTest : public ::testing::Test {
 protected:
  ServicesEndToEndTest() {
    assets.Write("Orvane/buildVersion.txt", "17\n");
    std::filesystem::create_directories(dir.path() / "install");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // a launch reads it.
    std::ofstream(dir.path() / "build.json") << R"({"max_sdk_key":"k","max_interstitial_ad_unit_id":"0123456789abcdef",
      "max_rewarded_ad_unit_id":"0123456789abcdef","max_banner_ad_unit_id":"0123456789abcdef",
      "adjust_app_token":"abcdefghijkl"})";
  }

  // One launch of 600 frames. The check's completion is waited for once it is due, so the run is
  // exact whatever the thread timing.
  void Launch(const std::optional<SdkSettings>& sdk = std::nullopt) {
    InstalledServicesScene s(dir.path(), assets.root(), 60);
    // A failure here ends only Launch(), not the calling test, whose checks then run against
    // whatever files exist.
    ASSERT_TRUE(s.Install(sdk)) << s.error;
    s.scene.RunFrames(300);
    // 300 frames at 60 fps are 5 s, well past the default check delay of 0.5 s, so the check has
    // been released by now. Waiting here fixes the point at which the other thread is done, and
    // the second 300 frames leave time to send what was held back for it.
    EXPECT_TRUE(s.host->firebaseSdk().WaitForReleasedChecks());
    s.scene.RunFrames(300);
    buildVersion = s.host->systemService().BuildVersion();
    s.prefs.Save();
  }

  std::vector<nlohmann::json> Lines(const char* file) { return ReadJsonLines(dir.path() / "sdk" / file); }
  // Only the first letter of the key matters: "name" reads the Firebase layout, anything else the
  // Adjust layout, where the name sits among the callback parameters.
  static std::vector<std::string> Names(const std::vector<nlohmann::json>& lines, const char* key) {
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(key[0] == 'n' ? l["name"].get<std::string>() : l["callback_params"]["event_name"].get<std::string>());
    return out;
  }

  TempDir dir;
  testing_support::AssetDir assets;
  int buildVersion = -1;
};

TEST_F(ServicesEndToEndTest, FirstRunThenLaterRun) {
  Launch();
  auto firebase = Lines("firebase_events.jsonl");
  ASSERT_EQ(Names(firebase, "name"), (std::vector<std::string>{"ov_first_open", "ov_session_start", "ov_first_open"}));
  EXPECT_EQ(firebase[0]["params"]["version"], STRETCHY_VERSION);
  EXPECT_EQ(firebase[1]["params"]["version"], STRETCHY_VERSION);
  EXPECT_TRUE(firebase[2]["params"]["install_time"].is_number_integer());
  EXPECT_EQ(buildVersion, 17);

  auto adjust = Lines("adjust_events.jsonl");
  ASSERT_EQ(Names(adjust, "event_name"),
            (std::vector<std::string>{"user_properties", "ov_first_open", "ov_session_start", "ov_first_open"}));
  const std::string adid = adjust[0]["callback_params"]["adid"];
  EXPECT_EQ(adid.size(), 32u);
  for (auto& line : adjust) {
    EXPECT_EQ(line["callback_params"]["adid"], adid);
    EXPECT_EQ(line["token"], "");
  }
  EXPECT_EQ(adjust[2]["callback_params"]["version"], STRETCHY_VERSION);
  EXPECT_TRUE(Lines("firebase_user_properties.jsonl").empty()) << "no tests in the stand-in's list";
  EXPECT_TRUE(Lines("adjust_ad_revenue.jsonl").empty());

  // The store keeps a record as JSON text inside a string value, so each record read here is
  // parsed a second time.
  const auto prefsJson = nlohmann::json::parse(*engine::ReadFile(dir.path() / "prefs.json"));
  const auto service = nlohmann::json::parse(prefsJson["Orvane.HyperCasual.SystemService.SaveData"].get<std::string>());
  EXPECT_EQ(service["testGroupAssigned"], true);
  EXPECT_EQ(service["msaa"], 1);
  EXPECT_EQ(service["urpDpi"], 250.0);
  EXPECT_EQ(service["vibrationEnabled"], true);
  EXPECT_EQ(service["testGroupValues"], nlohmann::json::array());
  const auto kit = nlohmann::json::parse(prefsJson["Orvane.HyperCasual.CpiTestKit.SaveData"].get<std::string>());
  EXPECT_EQ(kit["levelIndex"], 0);

  // The SDK files are appended to, so the first run's lines stay in front: 3 + 1 Firebase events
  // and 4 + 2 Adjust events. The second run must not send ov_first_open again.
  Launch();
  firebase = Lines("firebase_events.jsonl");
  ASSERT_EQ(firebase.size(), 4u);
  EXPECT_EQ(firebase[3]["name"], "ov_session_start");
  adjust = Lines("adjust_events.jsonl");
  ASSERT_EQ(adjust.size(), 6u);
  EXPECT_EQ(adjust[4]["callback_params"]["event_name"], "user_properties");
  EXPECT_EQ(adjust[5]["callback_params"]["event_name"], "ov_session_start");
  EXPECT_EQ(adjust[5]["callback_params"]["adid"], adid) << "the device id is kept across runs";
}

TEST_F(ServicesEndToEndTest, ConfiguredAttributionIsSentOnceAsOvAttribution) {
  SdkSettings sdk;
  sdk.attribution.attributionDelaySeconds = 1;
  AdjustAttribution configured;
  configured.network = "Organic";
  // 120 characters are cut to 99 on sending. Fields left unset, such as the cost and the ad group,
  // are still sent, as 0.0 and "".
  configured.campaign = std::string(120, 'c');
  sdk.attribution.attribution = configured;
  Launch(sdk);
  const auto firebase = Lines("firebase_events.jsonl");
  // The three events of a first run come first, so the attribution is the fourth line; sending it
  // twice would make five.
  ASSERT_EQ(firebase.size(), 4u);
  const auto& attribution = firebase[3];
  EXPECT_EQ(attribution["name"], "ov_attribution");
  EXPECT_EQ(attribution["params"].size(), 12u);
  EXPECT_EQ(attribution["params"]["attr_network"], "Organic");
  EXPECT_EQ(attribution["params"]["attr_campaign"], std::string(99, 'c'));
  EXPECT_EQ(attribution["params"]["attr_cost_amount"], 0.0);
  EXPECT_EQ(attribution["params"]["attr_ad_group"], "");
  EXPECT_EQ(attribution["params"]["attr_ad_id"].get<std::string>().size(), 32u);
}

TEST_F(ServicesEndToEndTest, FailedDependencyCheckSendsToAdjustOnly) {
  SdkSettings sdk;
  // A check that fails still completes, so the wait in Launch() succeeds. Firebase gets nothing,
  // while Adjust gets as many events as in a normal first run.
  sdk.analytics.dependencyStatus = FirebaseDependencyStatus::UnavailableUpdating;
  Launch(sdk);
  EXPECT_TRUE(Lines("firebase_events.jsonl").empty());
  EXPECT_EQ(Lines("adjust_events.jsonl").size(), 4u);
}

TEST(ServicesInstallTest, HostAndSceneMayGoInEitherOrder) {
  TempDir dir;
  // Declared outside the loop so that it outlives host and scene in both orders; the scene is only
  // given a pointer to it.
  engine::PlayerPrefs prefs(dir.path() / "prefs.json");
  for (bool hostFirst : {true, false}) {
    SCOPED_TRACE(hostFirst ? "host first" : "scene first");
    auto scene = std::make_unique<engine::Scene>();
    scene->SetService(&prefs);
    ServicesOptions options;
    options.dataDir = dir.path();
    std::string error;
    auto host = InstallServices(*scene, options, &error);
    ASSERT_TRUE(host) << error;
    scene->RunFrames(3);
    host->platform().lowMemory.Invoke();
    // With the host gone first, the scene runs on for three frames without its SDKs; otherwise the
    // scene goes while the host still exists. The last reset does nothing if the host is already
    // gone.
    if (hostFirst) {
      host.reset();
      scene->RunFrames(3);  // the adapters find no SDK and skip their calls
    }
    scene.reset();
    host.reset();
  }
}

TEST(ServicesInstallTest, UsageErrorsStopTheInstall) {
  TempDir dir;
  std::ofstream(dir.path() / "sdk.json") << R"({"analytics": {"dependencyStatus": 1}})";
  engine::PlayerPrefs prefs(dir.path() / "prefs.json");
  struct Case {
    const char* name;
    bool withPrefs;
    std::optional<std::filesystem::path> sdkFile;
    std::vector<AbOverride> overrides;
    const char* error;
  } cases[] = {
      {"no preference store", false, std::nullopt, {}, "preference store"},
      {"bad SDK settings", true, dir.path() / "sdk.json", {}, "\"analytics.dependencyStatus\""},
      {"override of a test the list does not offer", true, std::nullopt, {{"Skin", "1"}}, "no active test \"Skin\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene scene;
    // Leaving the store out is the error of the first case; the others get one so that a missing
    // store is not what they fail on.
    if (c.withPrefs) scene.SetService(&prefs);
    ServicesOptions options;
    options.dataDir = dir.path();
    options.sdkSettingsFile = c.sdkFile;
    options.abOverrides = c.overrides;
    std::string error;
    EXPECT_EQ(InstallServices(scene, options, &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(scene.objectCount(), 0u) << "nothing half-built";
  }
}

}  // namespace
}  // namespace services_test
