// The system service's interstitial attempt, rewarded flow, store review and no-connection window.
#include "engine/core/resources.h"
#include "engine/platform/device_profile.h"
#include "engine/ui/register.h"
#include "services/no_connection_window.h"
#include "services/store_review.h"
#include "ads_fixture.h"

namespace services_test {
namespace {

using engine::LogType;

// The fixture starts the service and loads the ads up front, so a test that wants a missing ad has
// to use up the loaded one first.
class AdPacingTest : public ::testing::Test {
 protected:
  AdPacingTest() {
    a.Start();
    a.LoadBoth();
  }
  // Sets the interstitial timer to frames x 1/8 s of play.
  void PlayFrames(int frames) {
    // The reset makes the timer hold just the frames run here, so 240 frames give 240 x 0.125 = 30
    // s whatever an earlier case has played.
    a.service().ResetInterstitialTimer();
    a.Run(frames);
  }
  // StartCoroutine runs the attempt up to its first wait within the call, which is why callers can
  // check Playing() without running a frame.
  void Attempt(float interval = 30) { a.service().StartCoroutine(a.service().CoTryShowInterstitial(interval)); }
  // The hidden callback ends the show at once, but the attempt's routine goes on in a later frame;
  // the two frames let it record its result and reset the timer.
  void CloseInterstitial() {
    a.sdk.ev.interstitialHidden.Invoke(kInterstitialUnit, a.sdk.Info(kInterstitialUnit));
    a.Run(2);
  }

  AdScene a;
};

TEST_F(AdPacingTest, AnInterstitialNeedsTheWholeIntervalOfPlay) {
  const struct {
    int frames;
    bool shown;
  } cases[] = {{239, false}, {240, true}};  // 29.875 s and 30.0 s
  // The limit is inclusive: 30.0 s passes an interval of 30, while one frame less is refused. The
  // refused case comes first, and PlayFrames restarts the timer, so its 29.875 s do not help the
  // second case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    PlayFrames(c.frames);
    const float timer = a.service().InterstitialTimer();
    Attempt();
    EXPECT_EQ(a.ads().Playing(), c.shown);
    if (c.shown) CloseInterstitial();
    // A refused attempt needs this frame for its timer to move past the value read before it. A
    // shown one has now run 2 + 1 frames since the ad closed, hence the bound of three steps
    // below.
    a.Run(1);
    EXPECT_EQ(a.service().LastInterstitialShown(), c.shown);
    if (c.shown) {
      EXPECT_LE(a.service().InterstitialTimer(), 3 * AdScene::kStep) << "reset when the ad closed";
    } else {
      EXPECT_GT(a.service().InterstitialTimer(), timer) << "keeps running";
    }
  }
  EXPECT_EQ(a.sdk.count("show_interstitial"), 1);
  EXPECT_EQ(a.sdk.shownPlacements[0], std::nullopt) << "an empty placement passes none";
}

TEST_F(AdPacingTest, PlayTimeStopsWhileTheAdShows) {
  PlayFrames(240);
  const double total = a.service().TotalPlayTime();
  Attempt();
  // The total and the timer are compared for equality because nothing at all is added while the ad
  // is up. The 32 frames run here would otherwise add 4 s to both.
  a.RunSeconds(4);
  EXPECT_EQ(a.service().TotalPlayTime(), total);
  EXPECT_EQ(a.service().InterstitialTimer(), 30.0f);
  CloseInterstitial();
  EXPECT_GT(a.service().TotalPlayTime(), total);
}

TEST_F(AdPacingTest, AnAdNotReadyIsReportedAndTheTimerKeepsRunning) {
  // The service keeps its own loaded state, so the first show still goes through after the fake
  // stops being ready. Had it failed, it would have reported a second event and the count of 1
  // below would not hold.
  a.sdk.interstitialReady = false;
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  CloseInterstitial();  // the loaded ad is used up; the reload does not fill
  PlayFrames(300);
  Attempt();
  a.Run(1);
  EXPECT_FALSE(a.ads().Playing());
  EXPECT_FALSE(a.service().LastInterstitialShown());
  EXPECT_EQ(a.eventCount("ov_interstitial_not_ready"), 1);
  // 300 frames are 37.5 s, and the frame after the attempt takes the timer beyond that, so an
  // attempt without an ad must not reset it.
  EXPECT_GT(a.service().InterstitialTimer(), 37.5f);
}

TEST_F(AdPacingTest, AnAdLeftThroughTheEmergencyButtonCountsAsShown) {
  PlayFrames(240);
  Attempt();
  // 5.5 s is past the wait for the emergency button, which appears between 4.75 and 5.25 s into a
  // show. No hidden callback is raised in this test; the press alone has to end the show and reset
  // the timer.
  a.RunSeconds(5.5);
  ASSERT_TRUE(a.ads().AnyVisible());
  a.ads().emergencyNextButton->Press();
  a.Run(2);
  EXPECT_TRUE(a.service().LastInterstitialShown());
  EXPECT_LE(a.service().InterstitialTimer(), 2 * AdScene::kStep);
}

TEST_F(AdPacingTest, ARewardedAdLeavesTheInterstitialTimerAlone) {
  // The rewarded slot stays idle until asked, so the request has to come before LoadBoth for there
  // to be an ad to show.
  a.service().LoadRewarded();
  a.LoadBoth();
  PlayFrames(100);
  const float timer = a.service().InterstitialTimer();
  a.service().StartCoroutine(a.service().CoShowRewarded());
  a.RunSeconds(3);
  // The reward has to arrive before the hidden callback, which ends the show and settles the
  // result. No frame runs between that and the checks, so an equal timer means it neither ran
  // during the ad nor was reset by it.
  a.sdk.ev.rewardedReceivedReward.Invoke(kRewardedUnit, {"coins", 1}, a.sdk.Info(kRewardedUnit));
  a.sdk.ev.rewardedHidden.Invoke(kRewardedUnit, a.sdk.Info(kRewardedUnit));
  EXPECT_TRUE(a.service().LastRewardedReceived());
  EXPECT_EQ(a.service().InterstitialTimer(), timer);
  EXPECT_FALSE(a.service().RewardedReady());
}

TEST_F(AdPacingTest, TheReviewReplacesOneInterstitialOnceWhateverItsOutcome) {
  // A failed request ends the flow before any launch, hence 0 launches, while a failed launch has
  // already been counted as one.
  const struct {
    int requestError, launchError;
    int launches;
    const char* errorLogged;
  } cases[] = {{0, 0, 1, nullptr}, {3, 0, 0, "StoreReview: request failed, error 3"},
               {0, 5, 1, "StoreReview: launch failed, error 5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestError * 10 + c.launchError);
    // This hides the fixture's scene. A review is requested once per save, so each case needs a
    // service that has not used it yet.
    AdScene a;
    a.Start();
    a.LoadBoth();
    a.review.requestError = c.requestError;
    a.review.launchError = c.launchError;
    engine::testing::LogRecorder log;
    // Starting one second short of 1200 lets the 40 s below cross the limit. Those 40 s also
    // exceed the interval of 30, so an interstitial would be due if the review did not take its
    // place.
    a.service().mutableSaveData()->totalPlayTime = 1199;
    a.service().ResetInterstitialTimer();
    a.RunSeconds(40);  // 1239 s of play, 40 s since the last interstitial

    a.service().StartCoroutine(a.service().CoTryShowInterstitial(30));
    EXPECT_TRUE(log.contains(LogType::Log, "StoreReview: 1239 >= 1200"));
    // Request and launch each wait for an answer, and the routine needs a frame to go on. Four
    // rounds cover both, and the counts below show that the spare ones start nothing new.
    for (int i = 0; i < 4; ++i) {
      a.review.Answer();
      a.Run(1);
    }
    EXPECT_EQ(a.review.requests, 1);
    EXPECT_EQ(a.review.launches, c.launches);
    if (c.errorLogged) {
      EXPECT_TRUE(log.contains(LogType::Error, c.errorLogged));
    }
    EXPECT_EQ(a.sdk.count("show_interstitial"), 0);
    EXPECT_FALSE(a.service().LastInterstitialShown());
    EXPECT_EQ(a.eventCount("ov_store_review"), 1);
    EXPECT_TRUE(a.service().saveData()->reviewRequested);
    // The stored text is checked as well as the object in memory, since a later launch knows only
    // what was saved.
    EXPECT_NE(a.s.prefs->GetString(SystemService::kSaveKey).find("\"reviewRequested\":true"), std::string::npos);

    // The next attempt is an ordinary one again.
    a.service().StartCoroutine(a.service().CoTryShowInterstitial(30));
    // This shows without further play, so the review left the interstitial timer running; a reset
    // would have put it far below 30 s.
    EXPECT_EQ(a.sdk.count("show_interstitial"), 1);
    EXPECT_EQ(a.review.requests, 1);
  }
}

TEST(StoreReviewTest, WithoutAReviewServiceTheFlowEndsAtOnceAndCallsBack) {
  engine::testing::LogRecorder log;
  bool done = false;
  engine::Routine flow = StoreReview(nullptr).CoRequestReview([&] { done = true; });
  // No scene drives the routine here. A first MoveNext that returns false means it ran to its end
  // without waiting, and the callback must still come or a caller would wait forever.
  EXPECT_FALSE(flow.MoveNext());
  EXPECT_TRUE(done);
  EXPECT_TRUE(log.contains(LogType::Warning, "StoreReview: no review service"));
}

class NoConnectionWindowTest : public ::testing::Test {
 protected:
  NoConnectionWindowTest() {
    engine::RegisterUiTypes();
    a.s.scene->AddSystem<engine::Resources>(STRETCHY_SOURCE_DIR "/assets");
    a.s.scene->SetService(&device);
    a.Start();
  }
  // The scene holds the address of device, so it is cleared while both are still alive.
  ~NoConnectionWindowTest() override { a.s.scene->SetService<engine::DeviceProfile>(nullptr); }

  // Declared before the scene, so that it is destroyed after it.
  engine::DeviceProfile device;
  AdScene a;
};

TEST_F(NoConnectionWindowTest, HoldsTheAttemptWhileOfflineBeyondTheTolerance) {
  engine::testing::LogRecorder log;
  a.service().InitNoConnectionWindow(3);
  NoConnectionWindow* window = a.service().noConnectionWindow();
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->Visible());
  a.Run(1);
  EXPECT_FALSE(a.service().canvas->enabled()) << "a hidden window keeps the service canvas off";

  device.reachable = false;
  device.language = "Japanese";
  a.RunSeconds(2);
  EXPECT_FALSE(window->TryShow()) << "offline for 2 s, within the tolerance";
  EXPECT_TRUE(log.contains(LogType::Log, "CheckConnection : 2 <> 3"));
  // Together with the 2 s above this makes 4 s offline, beyond the tolerance of 3. The interval of
  // 0 in the next attempt keeps the timer from refusing it, so only the window can hold it.
  a.RunSeconds(2);
  a.service().StartCoroutine(a.service().CoTryShowInterstitial(0));
  EXPECT_TRUE(window->Visible());
  a.Run(1);
  EXPECT_TRUE(a.service().canvas->enabled());
  EXPECT_EQ(window->text->text(), "データを読み込めません\n接続を確認してください");
  a.RunSeconds(10);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(a.sdk.count("show_interstitial"), 0);

  device.reachable = true;
  a.RunSeconds(2);
  EXPECT_FALSE(window->Visible()) << "faded out once the connection is back";
  // The held attempt needs frames to resume after the window has gone. This fixture never loads an
  // ad, so it ends in a not-ready report.
  a.Run(2);
  EXPECT_EQ(a.sdk.count("show_interstitial"), 0) << "the offline attempt had no ad to show";
  EXPECT_EQ(a.eventCount("ov_interstitial_not_ready"), 1) << "the attempt went on to the ad service";
}

TEST(NoConnectionWindowMessageTest, ByLanguage) {
  // Language names are matched whole: ChineseTraditional begins with Chinese but gets the English
  // text, as do languages without a message of their own.
  const std::pair<const char*, const char*> cases[] = {
      {"Japanese", "データを読み込めません\n接続を確認してください"},
      {"Chinese", "读取数据失败\n请检查您的网络连接状态"},
      {"ChineseSimplified", "读取数据失败\n请检查您的网络连接状态"},
      {"ChineseTraditional", "Can't load data\nCheck your connection"},
      {"English", "Can't load data\nCheck your connection"},
  };
  for (const auto& [language, message] : cases) EXPECT_STREQ(NoConnectionWindow::MessageFor(language), message) << language;
}

}  // namespace
}  // namespace services_test
