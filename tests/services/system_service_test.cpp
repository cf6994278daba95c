#include "engine/core/serialize.h"
#include "engine/core/type_builder.h"
#include "services/system_service.h"

#include <limits>
#include <map>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/resources.h"
#include "services/exception_report.h"
#include "services_fixture.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

class SystemServiceTest : public ::testing::Test {
 protected:
  SystemServiceTest() : s(dir.path()) {}
  Analytics& analytics() { return *s.service->analytics(); }

  TempDir dir;
  ServiceScene s;
};

TEST_F(SystemServiceTest, FirstRunCreatesTheRecordAndQueuesTheLaunchEventsInOrder) {
  s.Start();
  const auto& record = *s.service->saveData();
  EXPECT_FLOAT_EQ(record.urpDpi, 250);
  EXPECT_EQ(record.msaa, 1);
  EXPECT_TRUE(record.vibrationEnabled);
  EXPECT_TRUE(record.soundEnabled);
  EXPECT_TRUE(record.testGroupAssigned);
  EXPECT_FALSE(record.firstOpenTime.empty());
  EXPECT_EQ(s.kit->state(), CpiTestKit::State::Released);
  EXPECT_EQ(s.kit->analytics(), nullptr);

  // Held until the Firebase adapter has initialised.
  ASSERT_EQ(QueueNames(analytics()), (std::vector<std::string>{"ov_first_open", "ov_session_start", "ov_first_open"}));
  EXPECT_EQ(analytics().queue()[0].Parameters[0].CustomName, "version");
  EXPECT_EQ(analytics().queue()[1].Parameters[0].CustomName, "version");
  const Analytics::Param* install = FindParam(analytics().queue()[2], "install_time");
  ASSERT_NE(install, nullptr);
  EXPECT_EQ(install->ValueType, Analytics::ValueType::Int);
  EXPECT_EQ(install->IntValue, 1700000000LL * 1000000);

  s.CompleteFirebase();
  s.scene->Frame();
  EXPECT_EQ(s.firebase->names(), (std::vector<std::string>{"ov_first_open", "ov_session_start", "ov_first_open"}));
  EXPECT_EQ(analytics().queuedCount(), 0u);
}

TEST_F(SystemServiceTest, LaterRunQueuesOnlyTheSessionStart) {
  s.Start();
  s.service->OnLevelStart(false);  // the regular save point
  s.Reopen();
  s.Start();
  EXPECT_EQ(QueueNames(analytics()), (std::vector<std::string>{"ov_session_start"}));
}

TEST_F(SystemServiceTest, StoredRecordsAreVerifiedOrReplaced) {
  struct Case {
    const char* name;
    const char* stored;
    int msaa;
    float urpDpi;
    bool firstOpen;
    int exceptions;
  } cases[] = {
      {"zeros restored", R"({"msaa":0,"urpDpi":0,"testGroupAssigned":true})", 1, 250, false, 0},
      {"values kept", R"({"msaa":4,"urpDpi":300.5,"testGroupAssigned":true,"extra":1})", 4, 300.5f, false, 0},
      {"not JSON", "{broken", 1, 250, true, 1},
      {"wrong type", R"({"msaa":"four"})", 1, 250, true, 1},
      {"not an object", "[1,2]", 1, 250, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.prefs->SetString(CpiTestKit::kSaveKey, R"({"totalPlayTime":1.0,"levelIndex":0})");
    s.prefs->SetString(SystemService::kSaveKey, c.stored);
    engine::testing::LogRecorder log;
    s.Start();
    EXPECT_EQ(s.service->saveData()->msaa, c.msaa);
    EXPECT_FLOAT_EQ(s.service->saveData()->urpDpi, c.urpDpi);
    const auto names = QueueNames(analytics());
    EXPECT_EQ(std::count(names.begin(), names.end(), "ov_first_open"), c.firstOpen ? 1 : 0);
    EXPECT_EQ(log.count(engine::LogType::Exception), c.exceptions);
    EXPECT_TRUE(log.contains(engine::LogType::Log, std::string("SaveData: ") + c.stored));
    s.Reopen();
  }
}

TEST_F(SystemServiceTest, UnreadableBootRecordIsLoggedAndCountsAsNew) {
  s.prefs->SetString(CpiTestKit::kSaveKey, "nope");
  engine::testing::LogRecorder log;
  s.Start();
  EXPECT_EQ(log.count(engine::LogType::Exception), 1);
  EXPECT_EQ(QueueNames(analytics()), (std::vector<std::string>{"ov_first_open", "ov_session_start", "ov_first_open"}));
  EXPECT_EQ(s.prefs->GetString(CpiTestKit::kSaveKey), R"({"totalPlayTime":0.0,"levelIndex":0})");
}

TEST(SystemServiceRateTest, TargetFrameRateRoundsTheRefreshRateTiesToEven) {
  struct Case {
    int numerator, denominator, expected;
  } cases[] = {{60000, 1001, 60}, {90, 1, 90}, {60, 1, 60}, {121, 2, 60}, {123, 2, 62},
               {119880, 1000, 120}, {0, 1, 60}, {60, 0, 60}, {-30, 1, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
    EXPECT_EQ(SystemService::TargetFrameRateFor(c.numerator, c.denominator), c.expected);
  }
}

TEST_F(SystemServiceTest, StartSetsTheFrameRateAndReadsTheScreen) {
  s.platform.refreshRateNumerator = 60000;
  s.platform.refreshRateDenominator = 1001;
  s.platform.screenWidth = 720;
  s.platform.screenDpi = 320;
  int target = 0;
  s.platform.setTargetFrameRate = [&](int fps) { target = fps; };
  engine::testing::LogRecorder log;
  s.Start();
  EXPECT_EQ(target, 60);
  EXPECT_TRUE(log.contains(engine::LogType::Log, "SystemService.ManualStart: refreshRate=60"));
  EXPECT_EQ(s.service->physicalWidth(), 720);
  EXPECT_FLOAT_EQ(s.service->physicalDpi(), 320);
  EXPECT_FALSE(s.service->HasHighPerformance());
  EXPECT_EQ(Orvane::SoundManager::Instance(), s.service->GetSoundManager()) << "the sound manager was started";
  EXPECT_TRUE(s.ads->ready());
}

TEST_F(SystemServiceTest, PlayTimeStopsWhileAnAdPlays) {
  testing_support::AssetDir assets;
  assets.Write("Sounds/loop.sfx", R"({"duration": 1, "layers": [{"wave": "sine", "frequency": 220}]})");
  engine::RegisterAudioTypes();
  s.scene->AddSystem<engine::Resources>(assets.root());
  s.scene->AddSystem<engine::AudioSystem>(*s.scene, std::make_unique<engine::NullAudioBackend>());
  s.service->GetSoundManager()->assetRootPath = "Sounds";
  s.service->GetSoundManager()->startupBgm = "loop";
  s.Start();
  s.scene->RunFrames(60);
  EXPECT_TRUE(s.service->GetSoundManager()->BgmPlaying());
  const double before = s.service->TotalPlayTime();
  const float level = s.service->levelTime();
  const float interstitial = s.service->InterstitialTimer();
  EXPECT_NEAR(before, 1.0, 1e-4);
  s.ads->SetPlayingForTesting(true);
  s.service->GetSoundManager()->StopAll(false);
  s.scene->RunFrames(1800);  // a 30 s ad
  EXPECT_EQ(s.service->TotalPlayTime(), before);
  EXPECT_EQ(s.service->levelTime(), level);
  EXPECT_EQ(s.service->InterstitialTimer(), interstitial);
  EXPECT_EQ(s.service->levelFrames(), 60);
  EXPECT_FALSE(s.service->GetSoundManager()->BgmPlaying()) << "the sound manager is stepped throughout: the music faded out";
  s.ads->SetPlayingForTesting(false);
  s.scene->RunFrames(60);
  EXPECT_NEAR(s.service->TotalPlayTime(), 2.0, 1e-4);
  EXPECT_TRUE(s.service->GetSoundManager()->BgmPlaying()) << "the music comes back after the ad";
}

// A slow-motion gimmick scales game time and the physics step; the player still plays real seconds.
TEST_F(SystemServiceTest, PlayTimeCountsRealSecondsWhileGameTimeIsSlowed) {
  s.Start();
  s.scene->time().setTimeScale(0.3f);
  s.scene->time().setFixedDeltaTime(0.006f);
  s.scene->RunFrames(60);
  EXPECT_NEAR(s.service->TotalPlayTime(), 1.0, 1e-4);
  EXPECT_NEAR(s.service->levelTime(), 1.0f, 1e-4f);
  EXPECT_EQ(s.service->levelFrames(), 60);
}

TEST_F(SystemServiceTest, FrameTimeIsCappedAtTheEngineMaximum) {
  s.Reopen(1.0);
  s.Start();
  s.scene->RunFrames(3);
  EXPECT_NEAR(s.service->TotalPlayTime(), 3.0 / 3.0, 1e-5);
}

TEST(StackTraceTest, SplitIntoAtMostEightPieces) {
  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += "  at Game.Method" + std::to_string(i) + " () [0x00000] in <file>:" + std::to_string(i) + "\n";
  std::string restOfTwenty;
  {
    std::size_t pos = 0;
    for (int i = 0; i < 7; ++i) pos = twenty.find('\n', pos) + 1;
    restOfTwenty = twenty.substr(pos);
  }
  struct Case {
    const char* name;
    std::string trace;
    std::vector<std::string> pieces;
  } cases[] = {
      {"empty", "", {}},
      {"only line feeds", "\n\n\n", {}},
      {"blank lines dropped", "a\n\nb\n\n\nc\n", {"a", "b", "c"}},
      {"eight lines", "1\n2\n3\n4\n5\n6\n7\n8", {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"eight lines and a final feed", "1\n2\n3\n4\n5\n6\n7\n8\n", {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"nine lines: the rest in the eighth", "1\n2\n3\n4\n5\n6\n7\n8\n\n9", {"1", "2", "3", "4", "5", "6", "7", "8\n\n9"}},
      {"blank lines before the rest", "1\n2\n3\n4\n5\n6\n7\n\n\n8\n9", {"1", "2", "3", "4", "5", "6", "7", "8\n9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitStackTrace(c.trace), c.pieces);
  }
  const auto pieces = SplitStackTrace(twenty);
  ASSERT_EQ(pieces.size(), 8u);
  EXPECT_EQ(pieces[6], "  at Game.Method7 () [0x00000] in <file>:7");
  EXPECT_EQ(pieces[7], restOfTwenty);

  const auto params = ExceptionParameters("boom", twenty);
  ASSERT_EQ(params.size(), 9u);
  EXPECT_EQ(params[0].CustomName, "message");
  EXPECT_EQ(params[8].CustomName, "trace8");
  EXPECT_EQ(params[8].StringValue, restOfTwenty.substr(0, 99));
  EXPECT_EQ(ExceptionParameters("m", "a\n\nb\n\nc").size(), 4u);
  EXPECT_EQ(ExceptionLogText(ExceptionParameters("m", "a\nb")), "Send Error to Firebase: m\n\ttrace1: a\n\ttrace2: b\n");
}

TEST_F(SystemServiceTest, UncaughtExceptionsOnTheMainThreadBecomeOvException) {
  s.Start();
  engine::testing::LogRecorder log;
  engine::Debug::LogException(std::string(150, 'm'), "line1\n\nline2\nline3\n");
  engine::Debug::LogError("not an exception");
  std::thread([] { engine::Debug::LogException("from another thread", "t"); }).join();
  const auto names = QueueNames(analytics());
  ASSERT_EQ(std::count(names.begin(), names.end(), "ov_exception"), 1);
  const Analytics::Event& e = analytics().queue().back();
  ASSERT_EQ(e.Parameters.size(), 4u);
  EXPECT_EQ(e.Parameters[0].StringValue, std::string(99, 'm'));
  EXPECT_EQ(e.Parameters[3].CustomName, "trace3");
  EXPECT_EQ(e.Parameters[3].StringValue, "line3");
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Send Error to Firebase: mmm"));
}

TEST_F(SystemServiceTest, ExceptionsThrownByCallbacksAreForwardedAndNothingAfterDestroy) {
  struct Thrower : engine::Component {
    void Update() override { throw std::runtime_error("kaput"); }
  };
  s.Start();
  s.scene->CreateGameObject("T").AddComponent<Thrower>();
  s.scene->Frame();
  auto names = QueueNames(analytics());
  EXPECT_GE(std::count(names.begin(), names.end(), "ov_exception"), 1);
  s.Reopen();
  engine::Debug::LogException("after the service is gone", "");  // must not touch the old service
}

TEST_F(SystemServiceTest, VibrationSwitchIsSavedAndGatesThePulses) {
  std::vector<int> pulses;
  int defaults = 0;
  s.platform.hasVibrator = true;
  s.platform.vibrate = [&](int ms) { pulses.push_back(ms); };
  s.platform.vibrateDefault = [&] { ++defaults; };
  s.Start();
  IVibrator& v = s.service->Vibrator();
  EXPECT_TRUE(v.HasVibrator());
  v.VibrateWeak();
  v.VibrateStrong();
  v.VibrateDefault();
  EXPECT_EQ(pulses, (std::vector<int>{5, 100}));
  EXPECT_EQ(defaults, 1);
  v.SetEnableVibration(false);
  EXPECT_NE(s.prefs->GetString(SystemService::kSaveKey).find("\"vibrationEnabled\":false"), std::string::npos);
  engine::PlayerPrefs reread(dir.path() / "prefs.json");
  EXPECT_NE(reread.GetString(SystemService::kSaveKey).find("\"vibrationEnabled\":false"), std::string::npos)
      << "flushed to disk at once";
  v.VibrateStrong();
  v.VibrateWeak();
  v.VibrateDefault();
  EXPECT_EQ(pulses.size(), 2u);
  EXPECT_EQ(defaults, 1);
}

struct SlotRecord {
  int coins = 0;
  std::string name;
  static void Reflect(engine::TypeBuilder<SlotRecord>& t) { t.Field("coins", &SlotRecord::coins).Field("name", &SlotRecord::name); }
};
struct Unregistered {
  int x = 3;
};

TEST_F(SystemServiceTest, UserDataSlotRoundTripsAndFailuresAreLogged) {
  engine::TypeRegistry::Global().RegisterRecord<SlotRecord>("SlotRecord");
  s.Start();
  EXPECT_FALSE(s.service->HasUserData());
  EXPECT_EQ(s.service->LoadUserData<SlotRecord>().coins, 0);
  EXPECT_TRUE(s.service->SaveUserData(SlotRecord{7, "x"}));
  EXPECT_TRUE(s.service->HasUserData());
  EXPECT_EQ(s.service->LoadUserData<SlotRecord>().coins, 7);

  engine::testing::LogRecorder log;
  EXPECT_FALSE(s.service->SaveUserData(Unregistered{}));
  s.service->mutableSaveData()->userData = "{\"coins\":\"many\"}";
  EXPECT_EQ(s.service->LoadUserData<SlotRecord>().coins, 0);
  EXPECT_EQ(log.count(engine::LogType::Exception), 2);
}

TEST_F(SystemServiceTest, BuildVersionIsReadFromItsTextResource) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    int expected;
  } cases[] = {{"missing", std::nullopt, 0}, {"number", "123\n", 123}, {"not a number", "v1.2", 0}, {"empty", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::AssetDir assets;
    if (c.text) assets.Write("Orvane/buildVersion.txt", *c.text);
    s.scene->AddSystem<engine::Resources>(assets.root());
    s.Start();
    EXPECT_EQ(s.service->BuildVersion(), c.expected);
    s.Reopen();
  }
}

TEST_F(SystemServiceTest, LowMemoryUnloadsUnreferencedAssets) {
  testing_support::AssetDir assets;
  assets.Write("Notes/a.txt", "a");
  auto& resources = s.scene->AddSystem<engine::Resources>(assets.root());
  s.Start();
  EXPECT_TRUE(resources.Load<engine::TextAsset>("Notes/a"));
  EXPECT_GE(resources.cachedAssetCount(), 1u);
  s.platform.lowMemory.Invoke();
  EXPECT_EQ(resources.cachedAssetCount(), 0u);
}

TEST(InstallTimestampTest, SmallestNonZeroFolderTime) {
  using Times = std::map<std::string, std::optional<std::int64_t>>;
  struct Case {
    const char* name;
    Times times;
    std::int64_t expected;
  } cases[] = {
      {"all unreadable", {}, std::numeric_limits<std::int64_t>::max()},
      {"smallest wins", {{"/a", 300}, {"/b", 200}, {"/c", 400}, {"/d", std::nullopt}}, 200 * 1000000LL},
      {"zero does not count", {{"/a", 0}, {"/b", 500}}, 500 * 1000000LL},
      {"out of range counts as unreadable", {{"/a", std::numeric_limits<std::int64_t>::max()}, {"/b", 9}}, 9 * 1000000LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::LogRecorder log;
    const DirectoryTimeReader reader = [&](const std::filesystem::path& p, std::string* error) -> std::optional<std::int64_t> {
      auto it = c.times.find(p.string());
      if (it == c.times.end() || !it->second) {
        if (error) *error = "unreadable";
        return std::nullopt;
      }
      return it->second;
    };
    EXPECT_EQ(GetInstallTimestamp({"/a", "/b", "/c", "/d"}, reader), c.expected);
    EXPECT_TRUE(log.contains(engine::LogType::Log, "GetDirectoryCreateTimestamp : /a"));
  }
  engine::testing::LogRecorder log;
  GetInstallTimestamp({"/b"}, [](const std::filesystem::path&, std::string*) -> std::optional<std::int64_t> { return 60; });
  EXPECT_TRUE(log.contains(engine::LogType::Log, "GetDirectoryCreateTimestamp : /b\t1970-01-01 00:01:00 -> 60000000"));
}

TEST(InstallTimestampTest, MissingFoldersGiveTheLargestValue) {
  TempDir dir;
  const auto missing = dir.path() / "gone";
  engine::testing::LogRecorder log;
  EXPECT_EQ(GetInstallTimestamp(InstallDirectories(missing / "data", missing / "data" / "assets" / "StreamingAssets")),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(log.count(engine::LogType::Warning), 4);
  // An existing folder reads (when the file system keeps creation times) or counts as 0.
  const std::int64_t here = GetDirectoryCreateTimestamp(dir.path(), ReadDirectoryCreateTime);
  EXPECT_GE(here, 0);
  EXPECT_EQ(here % 1000000, 0);
}

TEST_F(SystemServiceTest, FirstOpenWithAllFoldersMissingReportsTheLargestInstallTime) {
  s.service->directoryTimeReader = ReadDirectoryCreateTime;  // the fixture's folders do not exist
  s.paths.dataPath = dir.path() / "missing" / "data";
  s.paths.streamingAssetsPath = dir.path() / "missing" / "data" / "StreamingAssets";
  s.Start();
  const Analytics::Param* install = FindParam(analytics().queue().back(), "install_time");
  ASSERT_NE(install, nullptr);
  EXPECT_EQ(install->IntValue, std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace services_test
