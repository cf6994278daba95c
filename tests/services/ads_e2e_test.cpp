// The installed services with the real mediation and review stand-ins, driven by a level loop that
// asks for an interstitial after every level as the game does, read back from <data>/sdk records
// and the saved record.
#include "engine/core/file_io.h"
#include "engine/core/resources.h"
#include "engine/core/serialize.h"
#include "services/sdk/local_firebase_sdk.h"
#include "services/services_host.h"
#include "services_fixture.h"
#include "tests/support/asset_dir.h"

namespace services_test {
namespace {

// Plays levels of a fixed length of play and tries an interstitial (interval 30) between them.
class LevelLoop : public engine::Component {
 public:
  engine::Ref<SystemService> service;
  float levelSeconds = 10;
  int attempts = 0;

 protected:
  void Start() override { StartCoroutine(CoLoop()); }

 private:
  engine::Routine CoLoop() {
    for (;;) {
      co_yield engine::WaitForSecondsRealtime{levelSeconds};
      ++attempts;
      if (SystemService* s = service.get()) co_yield s->CoTryShowInterstitial(30);
    }
  }
};

class AdsEndToEndTest : public ::testing::Test {
 protected:
  AdsEndToEndTest() {
    assets.Write("Orvane/buildVersion.txt", "1\n");
    std::filesystem::create_directories(dir.path() / "install");
    std::ofstream(dir.path() / "build.json") << R"({"max_sdk_key":"k","max_interstitial_ad_unit_id":"1111111111111111",
      "max_rewarded_ad_unit_id":"2222222222222222","max_banner_ad_unit_id":"3333333333333333",
      "adjust_app_token":"abcdefghijkl"})";
    settings.mediation.fillRate = 1;
    settings.mediation.rewardedFillRate = 1;
    settings.mediation.displayFailRate = 0;
    settings.mediation.stuckRate = 0;
    settings.mediation.clickRate = 0;
    settings.mediation.interstitialSeconds = 4;
  }

  // One launch of `seconds` of game clock at 30 frames a second.
  void Launch(double seconds, std::optional<double> seededPlayTime = std::nullopt) {
    InstalledServicesScene s(dir.path(), assets.root(), 30);
    if (seededPlayTime)
      s.prefs.SetString(SystemService::kSaveKey, "{\"totalPlayTime\":" + std::to_string(*seededPlayTime) + "}");
    ASSERT_TRUE(s.Install(settings)) << s.error;
    LevelLoop& loop = s.scene.CreateGameObject("Game").AddComponent<LevelLoop>();
    loop.service = &s.host->systemService();
    const int frames = static_cast<int>(seconds * 30 + 0.5);
    for (int i = 0; i < frames; ++i) {
      s.scene.Frame();
      s.host->firebaseSdk().WaitForReleasedChecks();
    }
    attempts = loop.attempts;
    playTime = s.host->systemService().TotalPlayTime();
    reviewRequested = s.host->systemService().saveData()->reviewRequested;
  }

  std::vector<nlohmann::json> Lines(const char* file) { return ReadJsonLines(dir.path() / "sdk" / file); }
  std::vector<double> CallTimes(const char* call) {
    std::vector<double> out;
    for (auto& l : Lines("mediation.jsonl"))
      if (l.value("call", "") == call) out.push_back(l["time"]);
    return out;
  }
  int FirebaseCount(const char* name) {
    int n = 0;
    for (auto& l : Lines("firebase_events.jsonl")) n += l["name"] == name;
    return n;
  }

  TempDir dir;
  testing_support::AssetDir assets;
  SdkSettings settings;
  int attempts = 0;
  double playTime = 0;
  bool reviewRequested = false;
};

TEST_F(AdsEndToEndTest, WithFullFillAnInterstitialComesAtMostOncePerThirtySecondsOfPlay) {
  Launch(150);
  const auto shows = CallTimes("show_interstitial");
  ASSERT_GE(shows.size(), 3u);
  EXPECT_GE(shows[0], 30.0);
  for (std::size_t i = 1; i < shows.size(); ++i) {
    SCOPED_TRACE(i);
    // Play between two shows: the clock minus the ad that was up.
    EXPECT_GE(shows[i] - shows[i - 1] - settings.mediation.interstitialSeconds, 30.0 - 0.1);
  }
  // Play time stops while an ad shows: what was played is the clock less the ads' lengths.
  EXPECT_NEAR(playTime, 150.0 - settings.mediation.interstitialSeconds * static_cast<double>(shows.size()),
              0.2 * static_cast<double>(shows.size()));
  EXPECT_EQ(FirebaseCount("ov_interstitial_not_ready"), 0);
  EXPECT_EQ(static_cast<std::size_t>(FirebaseCount("ov_revenue")), shows.size() + 4)
      << "one per shown ad, and one per banner refresh (every 30 s)";
  EXPECT_FALSE(reviewRequested);
}

TEST_F(AdsEndToEndTest, WithoutFillTheAttemptIsReportedAndTheLoopGoesOn) {
  settings.mediation.fillRate = 0;
  settings.mediation.rewardedFillRate = 0;
  Launch(75);
  EXPECT_TRUE(CallTimes("show_interstitial").empty());
  EXPECT_EQ(attempts, 7);
  // Attempts at 30 s and later of play (at 30, 40, ... 70 s) find no ad.
  EXPECT_EQ(FirebaseCount("ov_interstitial_not_ready"), 5);
  EXPECT_NEAR(playTime, 75.0, 0.1);
}

TEST_F(AdsEndToEndTest, AfterTwentyMinutesTheReviewReplacesOneInterstitialOnce) {
  settings.storeReview.launchErrorCode = 2;  // counts all the same
  Launch(95, 1185.0);
  // The attempt at 10 s is too early; at 20 s (1205 s of play) the review comes instead of the
  // interstitial; the next attempt, 10 s after the review's second, shows the interstitial.
  const auto review = Lines("store_review.jsonl");
  ASSERT_EQ(review.size(), 4u);
  EXPECT_EQ(review[0]["call"], "request_review_flow");
  EXPECT_NEAR(review[0]["time"].get<double>(), 20.0, 0.1);
  EXPECT_EQ(review[3]["error"], 2);
  EXPECT_EQ(FirebaseCount("ov_store_review"), 1);
  EXPECT_TRUE(reviewRequested);
  const auto shows = CallTimes("show_interstitial");
  ASSERT_FALSE(shows.empty());
  EXPECT_NEAR(shows[0], 31.0, 0.5);

  Launch(95);
  EXPECT_EQ(Lines("store_review.jsonl").size(), 4u) << "never again, in later launches either";
  EXPECT_EQ(FirebaseCount("ov_store_review"), 1);
}

}  // namespace
}  // namespace services_test
