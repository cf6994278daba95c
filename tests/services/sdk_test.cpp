/*
 * Checks the parser of the SDK settings and the local Firebase and Adjust SDKs those settings
 * configure. The SDKs append what they are told to .jsonl files in one folder, and the tests read
 * these back while the SDK is still alive, so a record has to be on disk when the call returns.
 * Delayed answers follow the scene's fixed clock: a test adds the SDK to the scene as a system,
 * runs some frames and looks before and after the due time.
 */
#include "engine/core/serialize.h"
#include "services/sdk/local_adjust_sdk.h"
#include "services/sdk/local_firebase_sdk.h"
#include "services/sdk/sdk_settings.h"
#include "services_fixture.h"

namespace services_test {
namespace {

TEST(SdkSettingsTest, DefaultsAndEveryKey) {
  SdkSettings settings;
  EXPECT_EQ(ParseSdkSettings("{}", "sdk.json", settings), "");
  EXPECT_EQ(settings.analytics.dependencyCheckDelaySeconds, 0.5);
  EXPECT_EQ(settings.analytics.dependencyStatus, FirebaseDependencyStatus::Available);
  EXPECT_EQ(settings.attribution.deviceIdDelayFrames, 1);
  EXPECT_EQ(settings.attribution.attributionDelaySeconds, 2.0);
  EXPECT_FALSE(settings.attribution.attribution);

  const char* full = R"({
    "analytics": {"dependencyCheckDelaySeconds": 0, "dependencyStatus": "UnavailableOther"},
    "attribution": {"deviceIdDelayFrames": 3, "attributionDelaySeconds": 1.5,
      "attribution": {"network": "Organic", "adgroup": "g", "campaign": "c", "creative": "cr", "clickLabel": "cl",
        "trackerName": "tn", "trackerToken": "tt", "costType": "cpi", "costAmount": 0.75, "costCurrency": "USD",
        "fbInstallReferrer": "fb"}}
  })";
  ASSERT_EQ(ParseSdkSettings(full, "sdk.json", settings), "");
  EXPECT_EQ(settings.analytics.dependencyStatus, FirebaseDependencyStatus::UnavailableOther);
  EXPECT_EQ(settings.attribution.deviceIdDelayFrames, 3);
  // The nested attribution is optional and is dereferenced below, so its absence must stop the
  // test here.
  ASSERT_TRUE(settings.attribution.attribution);
  EXPECT_EQ(settings.attribution.attribution->network, "Organic");
  EXPECT_EQ(settings.attribution.attribution->costAmount, 0.75);
  EXPECT_EQ(settings.attribution.attribution->fbInstallReferrer, "fb");
}

TEST(SdkSettingsTest, UsageErrorsNameTheKey) {
  // In the last row 1e400 is too large for a double, so the text fails as invalid JSON before the
  // unknown key "ads" is looked at.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"analytic": {}})", "sdk.json: \"analytic\" is not a known setting"},
      {R"({"analytics": {"delay": 1}})", "sdk.json: \"analytics.delay\" is not a known setting"},
      {R"({"analytics": {"dependencyCheckDelaySeconds": "1"}})", "sdk.json: \"analytics.dependencyCheckDelaySeconds\" must be a number"},
      {R"({"analytics": {"dependencyCheckDelaySeconds": -1}})", "sdk.json: \"analytics.dependencyCheckDelaySeconds\" must be at least 0"},
      {R"({"analytics": {"dependencyStatus": "Fine"}})", "sdk.json: \"analytics.dependencyStatus\" must be one of"},
      {R"({"analytics": []})", "sdk.json: \"analytics\" must be an object"},
      {R"({"attribution": {"deviceIdDelayFrames": 0}})", "sdk.json: \"attribution.deviceIdDelayFrames\" must be between 1"},
      {R"({"attribution": {"deviceIdDelayFrames": 1.5}})", "sdk.json: \"attribution.deviceIdDelayFrames\" must be a whole number"},
      {R"({"attribution": {"attribution": {"network": 3}}})", "sdk.json: \"attribution.attribution.network\" must be a string"},
      {R"({"attribution": {"attribution": {"cost": 3}}})", "sdk.json: \"attribution.attribution.cost\" is not a known setting"},
      {"[1]", "sdk.json: the settings must be a JSON object"},
      {"{", "sdk.json: not valid JSON"},
      {R"({"ads": {"fillRate": 1e400}})", "sdk.json: not valid JSON: line 1, column 22: number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SdkSettings settings;
    // 9 is neither the default 0.5 nor a value used in a row, so it exposes both a reset to
    // defaults and a partly applied input.
    settings.analytics.dependencyCheckDelaySeconds = 9;
    const std::string error = ParseSdkSettings(c.text, "sdk.json", settings);
    // Searching backwards from position 0 makes this a prefix test, so the message may go on after
    // the expected part, as it can after "must be one of".
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(settings.analytics.dependencyCheckDelaySeconds, 9) << "left as it was";
  }
  SdkSettings settings;
  EXPECT_NE(LoadSdkSettings("/nonexistent/sdk.json", settings).find("/nonexistent/sdk.json"), std::string::npos);
}

class LocalSdkTest : public ::testing::Test {
 protected:
  LocalSdkTest() { scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.1)); }
  std::filesystem::path folder() const { return dir.path() / "sdk"; }

  // Declared before the scene, so the SDKs the scene owns are destroyed before their folder is
  // removed.
  TempDir dir;
  engine::Scene scene;
};

TEST_F(LocalSdkTest, FirebaseRecordsTypedEventsAndUserProperties) {
  LocalFirebaseSdk sdk(folder(), {}, scene.time());
  sdk.LogEvent("app_open");
  // The type of a parameter decides its JSON form: 42 must come out as an integer and 1.5 as a
  // float, which the type checks below tell apart.
  sdk.LogEvent("level_end", {{"level_time", 1.5}, {"install_time", std::int64_t{42}}, {"level_name", std::string("L1")}});
  sdk.SetUserProperty("test_group_0", "Skin_3");
  const auto events = ReadJsonLines(folder() / "firebase_events.jsonl");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], nlohmann::json::parse(R"({"name":"app_open","params":{}})"));
  EXPECT_TRUE(events[1]["params"]["level_time"].is_number_float());
  EXPECT_TRUE(events[1]["params"]["install_time"].is_number_integer());
  EXPECT_EQ(events[1]["params"]["level_name"], "L1");
  EXPECT_EQ(ReadJsonLines(folder() / "firebase_user_properties.jsonl")[0],
            nlohmann::json::parse(R"({"name":"test_group_0","value":"Skin_3"})"));
}

TEST_F(LocalSdkTest, DependencyCheckCompletesOnABackgroundThreadAfterItsGameClockDelay) {
  AnalyticsSdkSettings settings;
  // With frames of 0.1 s the check falls due between frame 4 (0.4 s) and frame 5 (0.5 s), away
  // from both, so rounding in the clock cannot tip the result.
  settings.dependencyCheckDelaySeconds = 0.45;
  settings.dependencyStatus = FirebaseDependencyStatus::UnavailableDisabled;
  auto& sdk = scene.AddSystem<LocalFirebaseSdk>(folder(), settings, scene.time());
  // The callback runs on another thread, so the flags are atomic. The thread id is a plain
  // variable, written before done is set and read only after the wait has returned.
  std::atomic<bool> done{false};
  std::atomic<int> status{-1};
  std::thread::id thread;
  sdk.CheckAndFixDependenciesAsync([&](FirebaseDependencyStatus s) {
    thread = std::this_thread::get_id();
    status = static_cast<int>(s);
    done = true;
  });
  scene.RunFrames(4);  // 0.4 s
  // No check has been released yet, so the wait returns false instead of blocking for one that is
  // not due.
  EXPECT_FALSE(sdk.WaitForReleasedChecks());
  EXPECT_FALSE(done);
  scene.RunFrames(1);
  EXPECT_TRUE(sdk.WaitForReleasedChecks());
  EXPECT_TRUE(done);
  EXPECT_EQ(status, static_cast<int>(FirebaseDependencyStatus::UnavailableDisabled));
  EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(LocalSdkTest, PendingCheckIsDroppedWhenTheSdkGoesAway) {
  bool called = false;
  {
    LocalFirebaseSdk sdk(folder(), {}, scene.time());
    // The default delay is 0.5 s and no frame runs, so the check is still pending when the SDK
    // leaves the scope; its destructor must drop the callback without running it.
    sdk.CheckAndFixDependenciesAsync([&](FirebaseDependencyStatus) { called = true; });
  }
  EXPECT_FALSE(called);
}

TEST_F(LocalSdkTest, CrashReportsAreWrittenOnceFatalReportingIsOn) {
  LocalFirebaseSdk sdk(folder(), {}, scene.time());
  // Logged before reporting is switched on, so it must not appear. The LogError below must not
  // either, because only exceptions are reported, which leaves one line.
  engine::Debug::LogException("before", "");
  sdk.SetReportUncaughtExceptionsAsFatal(true);
  engine::Debug::LogError("not an exception");
  engine::Debug::LogException("boom", "at A\nat B");
  const auto reports = ReadJsonLines(folder() / "crash_reports.jsonl");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], nlohmann::json::parse(R"({"message":"boom","trace":"at A\nat B","fatal":true})"));
}

TEST_F(LocalSdkTest, AdjustAnswersTheDeviceIdOnALaterFrameAndKeepsItStable) {
  AttributionSdkSettings settings;
  settings.deviceIdDelayFrames = 2;
  std::string first;
  {
    auto& sdk = scene.AddSystem<LocalAdjustSdk>(folder(), settings, scene.time());
    std::optional<std::string> answer;
    sdk.GetAdid([&](const std::optional<std::string>& id) { answer = id; });
    scene.Frame();
    EXPECT_FALSE(answer);
    scene.Frame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 32u);
    first = *answer;
  }
  engine::Scene other;
  // A second SDK on the same folder must return the id kept there. The first one is still alive:
  // the block above ended only the reference, and the scene keeps the system.
  LocalAdjustSdk again(folder(), settings, other.time());
  EXPECT_EQ(again.Adid(), first);
}

TEST_F(LocalSdkTest, AdjustRecordsEventsAndAdRevenue) {
  LocalAdjustSdk sdk(folder(), {}, scene.time());
  AdjustEvent event;
  event.token = "";
  // A nullopt parameter keeps its key with a JSON null and is not dropped. Revenue and currency,
  // not set on this event, come out as null too.
  event.callbackParameters = {{"event_name", "level_start"}, {"adid", std::nullopt}, {"total_play_time", "1.0"}};
  sdk.TrackEvent(event);
  sdk.TrackAdRevenue({"applovin_max_sdk", 0.01, "USD", std::string("net"), std::string("unit"), std::nullopt});
  EXPECT_EQ(ReadJsonLines(folder() / "adjust_events.jsonl")[0],
            nlohmann::json::parse(R"({"token":"","callback_params":{"event_name":"level_start","adid":null,
              "total_play_time":"1.0"},"revenue":null,"currency":null})"));
  EXPECT_EQ(ReadJsonLines(folder() / "adjust_ad_revenue.jsonl")[0],
            nlohmann::json::parse(R"({"source":"applovin_max_sdk","revenue":0.01,"currency":"USD","ad_network":"net",
              "ad_unit":"unit","ad_placement":null})"));
}

TEST_F(LocalSdkTest, AttributionCallbackComesAfterItsDelayOnceAndOnlyWhenConfigured) {
  for (bool configured : {true, false}) {
    SCOPED_TRACE(configured);
    engine::Scene local;
    local.time().setClock(std::make_unique<engine::FixedStepClock>(0.5));
    AttributionSdkSettings settings;
    // Frames last 0.5 s, so one frame is half the delay and no call may come yet. After six
    // frames, 3 s, there must be exactly one, which shows that it is not repeated; without a
    // configured attribution the count stays 0.
    settings.attributionDelaySeconds = 1.0;
    if (configured) {
      settings.attribution.emplace();
      settings.attribution->network = "Organic";
    }
    auto& sdk = local.AddSystem<LocalAdjustSdk>(folder(), settings, local.time());
    int calls = 0;
    AdjustConfig config;
    config.onAttributionChanged = [&](const AdjustAttribution& a) {
      ++calls;
      EXPECT_EQ(a.network, "Organic");
    };
    sdk.Start(std::move(config));
    local.RunFrames(1);
    EXPECT_EQ(calls, 0);
    local.RunFrames(5);
    EXPECT_EQ(calls, configured ? 1 : 0);
  }
}

}  // namespace
}  // namespace services_test
