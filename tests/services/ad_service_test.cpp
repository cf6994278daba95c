// The ad service against a mediation fake: start-up, slot timers, back-off, shows and callbacks.
#include "ads_fixture.h"
#include "engine/platform/device_profile.h"

namespace services_test {
namespace {

using engine::LogType;

// Unlike a fixture that starts the service itself, this one leaves Start to each test, so SDK
// state, connection and keys can be changed before start-up reads them.
class AdServiceTest : public ::testing::Test {
 protected:
  AdScene a;
  FakeMediationSdk& sdk = a.sdk;
};

TEST_F(AdServiceTest, StartUpWaitsForTheSdkThenQueuesTheInterstitialOnly) {
  // Passing false leaves the fake SDK uninitialised. The 30 frames that follow are 3.75 s in which
  // start-up must neither give up nor ask for anything.
  a.Start(false);
  a.Run(30);
  EXPECT_FALSE(a.ads().ready()) << "initialisation has no time limit";
  EXPECT_EQ(sdk.initializeCalls, 1);
  EXPECT_TRUE(sdk.calls.empty());

  sdk.initialized = true;
  a.Run(1);
  EXPECT_TRUE(a.ads().ready());
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"create_banner 3333333333333333", "banner_color 3333333333333333"}));
  EXPECT_FLOAT_EQ(sdk.bannerColor.r, 0.75f);
  EXPECT_FLOAT_EQ(sdk.bannerColor.a, 0.75f);
  // A slot's load timer is also its state: special values mean idle, queued for now or loading,
  // and an ordinary positive value is the number of seconds left before a retry. The start-up
  // frame only queues the interstitial; the request goes out in the frame after.
  EXPECT_TRUE(AdService::IsIdle(a.ads().rewardedLoadTimer()));
  EXPECT_FLOAT_EQ(a.ads().interstitialLoadTimer(), AdService::kQueueNow);
  a.Run(1);
  EXPECT_EQ(sdk.count("load_interstitial"), 1);
  EXPECT_EQ(sdk.count("load_rewarded"), 0) << "no rewarded ad until one is asked for";
  EXPECT_TRUE(AdService::IsLoading(a.ads().interstitialLoadTimer()));
}

TEST_F(AdServiceTest, LoadFailuresBackOffAndASuccessResetsTheSeries) {
  engine::testing::LogRecorder log;
  a.Start();
  a.Run(1);
  ASSERT_EQ(sdk.count("load_interstitial"), 1);
  // Seconds from each failure to the next request.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    sdk.ev.interstitialLoadFailed.Invoke(kInterstitialUnit, {204, "No fill"});
    EXPECT_EQ(a.ads().interstitialLoadFailCount(), i + 1);
    const int before = sdk.count("load_interstitial");
    int frames = 0;
    // Frames are run one by one until a new request is seen, so the count measures the delay: 2 s
    // is 16 frames of 0.125 s. The limit of 10000 frames stops the loop if no request ever comes.
    while (sdk.count("load_interstitial") == before && frames < 10000) {
      a.Run(1);
      ++frames;
    }
    EXPECT_DOUBLE_EQ(frames * AdScene::kStep, expected[i]);
  }
  EXPECT_TRUE(log.contains(LogType::Log, "Interstitial Load Failed: 1 t=2"));
  EXPECT_TRUE(log.contains(LogType::Log, "Interstitial Load Failed: 7 t=64"));

  // The poll finds the ad, the count resets; after a show the next failure waits 2 s again.
  sdk.interstitialReady = true;
  // No loaded callback is raised here. The service asks the SDK itself whether the ad is ready,
  // and a second is long enough for that poll to come round.
  a.RunSeconds(1);
  EXPECT_TRUE(a.ads().InterstitialReady());
  EXPECT_EQ(a.ads().interstitialLoadFailCount(), 0);
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  sdk.ev.interstitialHidden.Invoke(kInterstitialUnit, sdk.Info(kInterstitialUnit));
  a.Run(1);
  // One request at start-up, eight retries and one reload after the show make 10. The failure must
  // follow a request, hence the frame after the hidden callback.
  ASSERT_EQ(sdk.count("load_interstitial"), 10);
  sdk.ev.interstitialLoadFailed.Invoke(kInterstitialUnit, {204, "No fill"});
  EXPECT_FLOAT_EQ(a.ads().interstitialLoadTimer(), 2);
}

TEST_F(AdServiceTest, ALoadingRewardedAdHoldsTheInterstitialBack) {
  a.Start();
  a.ads().LoadRewarded();  // before the queued interstitial's first step
  a.Run(1);
  EXPECT_EQ(sdk.count("load_rewarded"), 1);
  // The hold has no time limit: after two minutes the interstitial is still queued, neither sent
  // nor dropped.
  a.RunSeconds(120);
  EXPECT_EQ(sdk.count("load_interstitial"), 0);
  EXPECT_TRUE(AdService::IsQueued(a.ads().interstitialLoadTimer()));

  sdk.rewardedReady = true;
  // The time covers the poll that finds the rewarded ad and the later step that sends the waiting
  // interstitial request.
  a.RunSeconds(1.5);
  EXPECT_TRUE(a.ads().RewardedReady());
  EXPECT_EQ(sdk.count("load_interstitial"), 1) << "released once the rewarded ad is loaded";
}

TEST_F(AdServiceTest, LoadRewardedCutsABackOffShortButLeavesLoadingAndLoadedAlone) {
  a.Start();
  a.ads().LoadRewarded();
  a.Run(1);
  a.ads().LoadRewarded();  // Loading: nothing changes
  EXPECT_TRUE(AdService::IsLoading(a.ads().rewardedLoadTimer()));
  sdk.ev.rewardedLoadFailed.Invoke(kRewardedUnit, {204, "No fill"});
  EXPECT_FLOAT_EQ(a.ads().rewardedLoadTimer(), 2);
  // The failure above left a wait of 2 s. Asking again replaces it with an immediate request, so
  // the second load goes out in the next frame.
  a.service().LoadRewarded();
  EXPECT_FLOAT_EQ(a.ads().rewardedLoadTimer(), AdService::kQueueNow);
  a.Run(1);
  EXPECT_EQ(sdk.count("load_rewarded"), 2);
  sdk.rewardedReady = true;
  a.RunSeconds(1);
  // Asking while an ad is loaded must not start a new load, which would give up the ad in hand.
  a.ads().LoadRewarded();
  EXPECT_TRUE(a.ads().RewardedReady());
}

TEST_F(AdServiceTest, OfflineLoadsFailWithoutAskingTheSdk) {
  engine::DeviceProfile offline;
  offline.reachable = false;
  a.s.scene->SetService(&offline);
  a.Start();
  // Tries come about every 2 s, so around four have failed by now, yet the count is still 1. With
  // the usual back-off the waits would grow to 4 and 8 s and the count would rise.
  a.RunSeconds(7.5);
  EXPECT_EQ(sdk.count("load_interstitial"), 0);
  // Each offline try restarts the series, so every retry comes 2 s later.
  EXPECT_EQ(a.ads().interstitialLoadFailCount(), 1);
  EXPECT_TRUE(AdService::IsQueued(a.ads().interstitialLoadTimer()));
  offline.reachable = true;
  // Coming back online does not trigger a load by itself. The queued retry has at most 2 s left,
  // so this is long enough to reach it.
  a.RunSeconds(2);
  EXPECT_EQ(sdk.count("load_interstitial"), 1);
  // The profile is a local that dies before the fixture's scene, so the scene must let go of it
  // here.
  a.s.scene->SetService<engine::DeviceProfile>(nullptr);
}

TEST(AdServiceCountryTest, ChinaIsAnyCodeContainingCnChnOrChina) {
  // The code is upper-cased before it is matched and logged. All three patterns are needed: CHN
  // does not contain CN, and CHINA contains neither of the other two. An empty code matches none
  // and counts as outside China.
  const struct {
    const char* code;
    bool china;
    const char* logged;
  } cases[] = {
      {"chn", true, "CountryCode: CHN isInChina=True"}, {"TW", false, "CountryCode: TW isInChina=False"},
      {"cn", true, "CountryCode: CN isInChina=True"},   {"China", true, "CountryCode: CHINA isInChina=True"},
      {"", false, "CountryCode:  isInChina=False"},     {"US", false, "CountryCode: US isInChina=False"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    engine::testing::LogRecorder log;
    // The country code is set before Start, so each case needs a scene of its own.
    AdScene a;
    a.sdk.countryCode = c.code;
    a.Start();
    EXPECT_EQ(a.ads().IsInChina(), c.china);
    EXPECT_TRUE(log.contains(LogType::Log, c.logged));
  }
}

TEST_F(AdServiceTest, WithoutAnSdkKeyThereAreNoAdsButStartUpEnds) {
  // The key has to be gone before start-up looks for it. The service must still become ready, or
  // whatever waits for start-up would never go on.
  TestAdKeys::sdkKey = std::nullopt;
  engine::testing::LogRecorder log;
  a.s.Start();
  a.Run(2);
  EXPECT_TRUE(a.ads().ready());
  EXPECT_TRUE(log.contains(LogType::Error, "No MaxSDK Key. Inialization Skipped."));
  EXPECT_EQ(sdk.initializeCalls, 0);
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  EXPECT_FALSE(a.ads().Playing());
  EXPECT_EQ(a.eventCount("ov_interstitial_not_ready"), 0) << "no keys is not a missing ad";
}

TEST_F(AdServiceTest, InterstitialShowWaitsForHiddenAndRequeues) {
  a.Start();
  a.Run(1);
  // The one frame above sent the load request but nothing has filled it, so the show ends within
  // this call and reports the missing ad.
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  EXPECT_FALSE(a.ads().Playing());
  EXPECT_EQ(a.eventCount("ov_interstitial_not_ready"), 1);

  a.LoadBoth();
  a.service().StartCoroutine(a.ads().CoShowInterstitial(std::string("level_end")));
  EXPECT_TRUE(a.ads().Playing());
  ASSERT_EQ(sdk.shownPlacements.size(), 1u);
  EXPECT_EQ(sdk.shownPlacements[0], "level_end");
  a.RunSeconds(3);
  EXPECT_TRUE(a.ads().Playing());
  EXPECT_FALSE(a.ads().AnyVisible());
  // The hidden callback takes effect inside Invoke: with no frame run, the show has ended, counts
  // as shown and has queued the next load.
  sdk.ev.interstitialHidden.Invoke(kInterstitialUnit, sdk.Info(kInterstitialUnit));
  EXPECT_FALSE(a.ads().Playing());
  EXPECT_TRUE(a.ads().LastAdShown());
  EXPECT_FLOAT_EQ(a.ads().interstitialLoadTimer(), AdService::kQueueNow);

  // A display failure is reported, ends the show and reloads, but is not a shown ad.
  a.LoadBoth();
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  sdk.ev.interstitialDisplayFailed.Invoke(kInterstitialUnit, {-1, "x"}, sdk.Info(kInterstitialUnit));
  EXPECT_FALSE(a.ads().Playing());
  // The show before this one set the flag to true, so a false here also proves that a result is
  // not carried over from one show to the next.
  EXPECT_FALSE(a.ads().LastAdShown());
  EXPECT_FLOAT_EQ(a.ads().interstitialLoadTimer(), AdService::kQueueNow);
  const auto& queue = a.service().analytics()->queue();
  ASSERT_EQ(a.eventCount("ov_error"), 1);
  for (auto& e : queue) {
    if (e.CustomName == "ov_error") {
      EXPECT_EQ(FindParam(e, "arg")->StringValue, "AddService.InterstitialDisplayFailed");
    }
  }
}

TEST_F(AdServiceTest, EmergencyButtonAppearsAfterTheWaitAndEndsTheShow) {
  a.Start();
  a.LoadBoth();
  ASSERT_TRUE(a.ads().emergencyNextButton);
  EXPECT_FALSE(a.ads().AnyVisible());
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  // The two runs bracket the wait: nothing is visible at 4.75 s, and the button is there by 5.25
  // s. The ad goes on playing meanwhile.
  a.RunSeconds(4.75);
  EXPECT_FALSE(a.ads().AnyVisible());
  a.RunSeconds(0.5);
  EXPECT_TRUE(a.ads().AnyVisible());
  EXPECT_TRUE(a.ads().Playing());

  // A second request while one plays ends at once and touches nothing.
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  EXPECT_TRUE(a.ads().AnyVisible());
  EXPECT_EQ(sdk.count("show_interstitial"), 1);

  // The press ends the show without any SDK callback. Since it is the hidden or failed callback
  // that queues a reload, the slot stays as it is, and the single request counted below is the one
  // from LoadBoth.
  a.ads().emergencyNextButton->Press();
  EXPECT_FALSE(a.ads().Playing());
  EXPECT_TRUE(a.ads().LastAdShown());
  EXPECT_FALSE(a.ads().AnyVisible());
  a.RunSeconds(2);
  EXPECT_EQ(sdk.count("load_interstitial"), 1) << "no reload until a callback or request";
}

TEST_F(AdServiceTest, RewardedAfterTheRewardStaysIdleUntilAskedAgain) {
  a.Start();
  a.ads().LoadRewarded();
  a.LoadBoth();
  ASSERT_TRUE(a.ads().RewardedReady());

  struct Case {
    bool rewarded;
    bool idleAfter;
  } cases[] = {{true, true}, {false, false}};
  // The first round finds the slot already loaded, so its LoadRewarded does nothing. After the
  // reward the slot goes idle, and the second round's call sends request two. That show ends
  // without a reward, which queues request three by itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rewarded);
    a.ads().LoadRewarded();
    sdk.rewardedReady = true;
    a.RunSeconds(2);
    ASSERT_TRUE(a.ads().RewardedReady());
    a.service().StartCoroutine(a.service().CoShowRewarded());
    EXPECT_TRUE(a.ads().Playing());
    // Checked at the start of each show: in the second round it proves that the reward of the
    // first has been cleared.
    EXPECT_FALSE(a.ads().LastRewardedReceived());
    EXPECT_EQ(sdk.shownPlacements.back(), std::nullopt);
    if (c.rewarded) sdk.ev.rewardedReceivedReward.Invoke(kRewardedUnit, {"coins", 1}, sdk.Info(kRewardedUnit));
    sdk.ev.rewardedHidden.Invoke(kRewardedUnit, sdk.Info(kRewardedUnit));
    EXPECT_EQ(a.service().LastRewardedReceived(), c.rewarded);
    EXPECT_EQ(AdService::IsIdle(a.ads().rewardedLoadTimer()), c.idleAfter);
    a.RunSeconds(3);
    // Not ready for a different reason in each round: the first leaves the slot idle, the second
    // leaves a load that the fake has not filled.
    EXPECT_EQ(a.service().RewardedReady(), false);
  }
  // The first load, the one asked for after the rewarded show, and the one the unrewarded show
  // started by itself.
  EXPECT_EQ(sdk.count("load_rewarded"), 3);
}

TEST_F(AdServiceTest, ClicksAreReportedOncePerShowAndOncePerBannerRevenue) {
  a.Start();
  a.LoadBoth();
  // The count is cumulative over the test, so each check below expects the earlier clicks as well:
  // 1, 2, 3, then 4.
  auto clicks = [&] { return a.eventCount("ov_ad_click"); };
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  sdk.ev.interstitialClicked.Invoke(kInterstitialUnit, sdk.Info(kInterstitialUnit));
  sdk.ev.interstitialClicked.Invoke(kInterstitialUnit, sdk.Info(kInterstitialUnit));
  EXPECT_EQ(clicks(), 1);
  sdk.ev.interstitialHidden.Invoke(kInterstitialUnit, sdk.Info(kInterstitialUnit));
  a.LoadBoth();
  a.service().StartCoroutine(a.ads().CoShowInterstitial());
  sdk.ev.interstitialClicked.Invoke(kInterstitialUnit, sdk.Info(kInterstitialUnit));
  EXPECT_EQ(clicks(), 2) << "a new show re-arms the report";

  sdk.ev.bannerClicked.Invoke(kBannerUnit, sdk.Info(kBannerUnit));
  sdk.ev.bannerClicked.Invoke(kBannerUnit, sdk.Info(kBannerUnit));
  EXPECT_EQ(clicks(), 3);
  // The baseline keeps the checks below independent of revenue events sent earlier in the test.
  const int revenues = a.eventCount("ov_revenue");
  // A banner has no separate shows to re-arm its click report, so the revenue callback does it.
  // That has to happen even for an amount of 0, which sends no revenue event of its own.
  sdk.ev.bannerRevenuePaid.Invoke(kBannerUnit, sdk.Info(kBannerUnit, 0));
  EXPECT_EQ(a.eventCount("ov_revenue"), revenues) << "no revenue event for 0";
  sdk.ev.bannerClicked.Invoke(kBannerUnit, sdk.Info(kBannerUnit));
  EXPECT_EQ(clicks(), 4) << "but the click report is re-armed";
  sdk.ev.bannerRevenuePaid.Invoke(kBannerUnit, sdk.Info(kBannerUnit, 0.002));
  EXPECT_EQ(a.eventCount("ov_revenue"), revenues + 1);
}

TEST_F(AdServiceTest, TheFirstBannerLoadShowsItAndHideBannerHidesIt) {
  a.Start();
  sdk.ev.bannerLoaded.Invoke(kBannerUnit, sdk.Info(kBannerUnit));
  sdk.ev.bannerLoaded.Invoke(kBannerUnit, sdk.Info(kBannerUnit));
  EXPECT_EQ(sdk.count("show_banner"), 1) << "a refresh does not show it again";
  a.service().HideBanner();
  // Two frames are run so that a hide repeated every frame would be counted twice.
  a.Run(1);
  a.Run(1);
  EXPECT_EQ(sdk.count("hide_banner"), 1);
}

TEST(AdServiceBannerOffTest, NoBannerIsMadeAndHideBannerDoesNothing) {
  AdScene a;
  // Start-up creates the banner, so the switch has to be off before Start. The loaded callback is
  // raised all the same, to prove that it shows nothing without a banner.
  AbTestsBase::Banner = false;
  a.Start();
  a.sdk.ev.bannerLoaded.Invoke(kBannerUnit, a.sdk.Info(kBannerUnit));
  a.service().HideBanner();
  a.Run(2);
  EXPECT_EQ(a.sdk.count("create_banner"), 0);
  EXPECT_EQ(a.sdk.count("show_banner"), 0);
  EXPECT_EQ(a.sdk.count("hide_banner"), 0);
}

}  // namespace
}  // namespace services_test
