// The local mediation and review stand-ins: timing, fill, failures, rewards, revenue, records and
// their settings.
#include "engine/core/game_object.h"
#include "engine/core/serialize.h"
#include "engine/ui/button.h"
#include "engine/platform/device_profile.h"
#include "services/sdk/local_mediation_sdk.h"
#include "services/sdk/local_store_review_sdk.h"
#include "services/sdk/sdk_settings.h"
#include "services_fixture.h"

namespace services_test {
namespace {

constexpr const char* kUnit = "0123456789abcdef";

// Every callback as "name@seconds", in delivery order.
class CallbackLog {
 public:
  // Each handler keeps this, so the log must stay at one address while callbacks can arrive. The
  // handlers take any argument list, which lets one lambda serve events of different signatures.
  CallbackLog(MediationEvents& ev, engine::Scene& scene) : scene_(scene) {
    auto add = [&](auto& event, const char* name) {
      event.Add([this, name](const auto&...) { Note(name); });
    };
    add(ev.interstitialLoaded, "interstitial_loaded");
    add(ev.interstitialLoadFailed, "interstitial_load_failed");
    add(ev.interstitialHidden, "interstitial_hidden");
    add(ev.interstitialDisplayFailed, "interstitial_display_failed");
    add(ev.interstitialClicked, "interstitial_clicked");
    add(ev.rewardedLoaded, "rewarded_loaded");
    add(ev.rewardedHidden, "rewarded_hidden");
    add(ev.rewardedReceivedReward, "reward");
    add(ev.bannerLoaded, "banner_loaded");
    add(ev.bannerClicked, "banner_clicked");
    // std::to_string writes six decimals, so 0.012 becomes "0.012000" and five characters keep
    // "0.012". The banner's 0.0005 needs six characters to keep its last digit.
    ev.interstitialRevenuePaid.Add([this](const std::string&, const MediationAdInfo& info) {
      Note("interstitial_revenue " + std::to_string(info.revenue).substr(0, 5));
    });
    ev.rewardedRevenuePaid.Add([this](const std::string&, const MediationAdInfo&) { Note("rewarded_revenue"); });
    ev.bannerRevenuePaid.Add([this](const std::string&, const MediationAdInfo& info) {
      Note("banner_revenue " + std::to_string(info.revenue).substr(0, 6));
    });
  }
  std::vector<std::string> lines;

 private:
  // Trims the six decimals of std::to_string: "1.500000" becomes "1.5", and "2.000000" becomes
  // "2." and then "2". The decimal point stops the search for a non-zero character, so zeros
  // before it survive.
  void Note(const std::string& name) {
    std::string t = std::to_string(scene_.time().unscaledTimeAsDouble());
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    lines.push_back(name + "@" + t);
  }
  engine::Scene& scene_;
};

// Rates of 1 and 0 take chance out of filling, display and clicks, so a test can name the exact
// frame of each callback. Tests change single fields of the returned copy.
MediationSdkSettings Quiet() {
  MediationSdkSettings m;
  m.initDelaySeconds = 0.5;
  m.fillRate = 1;
  m.rewardedFillRate = 1;
  m.loadSeconds = 1;
  m.interstitialSeconds = 2;
  m.rewardedSeconds = 3;
  m.displayFailRate = 0;
  m.clickRate = 0;
  return m;
}

class LocalMediationTest : public ::testing::Test {
 protected:
  LocalMediationTest() { UseTestClock(scene); }
  // An eighth of a second is exact in binary, so times add up without rounding and the logged
  // strings can be compared literally.
  static void UseTestClock(engine::Scene& s) { s.time().setClock(std::make_unique<engine::FixedStepClock>(0.125)); }

  // For a table row that needs a scene of its own: the same 1/8 s clock and a headless stand-in.
  LocalMediationSdk& MakeIn(engine::Scene& own, const MediationSdkSettings& settings) {
    // A new scene does not share the fixture's clock, so it gets the same one before its first
    // frame.
    UseTestClock(own);
    return own.AddSystem<LocalMediationSdk>(own, dir.path() / "sdk", settings, false);
  }

  // The log is attached before the caller gets the SDK back, so no callback can be missed. Tests
  // that use MakeIn attach their own handlers instead.
  LocalMediationSdk& Make(MediationSdkSettings settings, bool interactive = false) {
    sdk = &scene.AddSystem<LocalMediationSdk>(scene, dir.path() / "sdk", settings, interactive);
    log = std::make_unique<CallbackLog>(sdk->events(), scene);
    return *sdk;
  }
  // The cast truncates, so the added 0.5 rounds to the nearest frame: 2.25 s is 18 frames.
  void Seconds(double s) { scene.RunFrames(static_cast<int>(s / 0.125 + 0.5)); }
  std::vector<nlohmann::json> Records() const { return ReadJsonLines(dir.path() / "sdk" / "mediation.jsonl"); }

  // Members are destroyed in reverse order: the log goes first, then the scene that sdk points
  // into, and the directory last.
  TempDir dir;
  engine::Scene scene;
  LocalMediationSdk* sdk = nullptr;
  std::unique_ptr<CallbackLog> log;
};

// Timeline: initialisation ends at 0.5 s, the load asked for then completes at 1.5 s, and the ad
// shown at 1.5 s closes 2 s later at 3.5 s. Failures and revenue asked for between frames arrive
// on the next frame, hence 0.125 and 1.625.
TEST_F(LocalMediationTest, InitialisesLateThenLoadsAndShowsAnInterstitialThatClosesItself) {
  Make(Quiet());
  sdk->LoadInterstitial(kUnit);  // before initialisation: fails
  sdk->Initialize();
  EXPECT_FALSE(sdk->IsInitialized());
  Seconds(0.5);
  EXPECT_TRUE(sdk->IsInitialized());
  sdk->LoadInterstitial(kUnit);
  EXPECT_FALSE(sdk->IsInterstitialReady(kUnit));
  Seconds(1);
  EXPECT_TRUE(sdk->IsInterstitialReady(kUnit));
  sdk->ShowInterstitial(kUnit, std::string("level_end"), std::nullopt);
  EXPECT_TRUE(sdk->showingAd());
  EXPECT_FALSE(sdk->IsInterstitialReady(kUnit)) << "a loaded ad is shown once";
  Seconds(2.25);
  EXPECT_FALSE(sdk->showingAd());
  EXPECT_EQ(log->lines, (std::vector<std::string>{"interstitial_load_failed@0.125", "interstitial_loaded@1.5",
                                                  "interstitial_revenue 0.012@1.625", "interstitial_hidden@3.5"}));

  const auto records = Records();
  std::vector<std::string> calls;
  // The list is const, and reading a missing key of a const json with [] is undefined, so
  // contains() has to come first.
  for (auto& r : records)
    if (r.contains("call")) calls.push_back(r["call"]);
  // The load made before initialisation is recorded too, although it failed.
  EXPECT_EQ(calls, (std::vector<std::string>{"load_interstitial", "initialize", "load_interstitial", "show_interstitial"}));
  // This loop would pass with no matching record; the comparison above has already shown that
  // there is exactly one.
  for (auto& r : records)
    if (r.value("call", "") == "show_interstitial") {
      EXPECT_EQ(r["placement"], "level_end");
      EXPECT_EQ(r["ad_unit"], kUnit);
    }
}

// An unreachable network gives its own code even at a fill rate of 1, so the last row tells it
// apart from a plain lack of fill.
TEST_F(LocalMediationTest, LoadsFailByFillRateAndWithoutNetwork) {
  struct Case {
    double fill;
    bool reachable;
    const char* outcome;
    int code;
  } cases[] = {{1, true, "interstitial_loaded", 0}, {0, true, "interstitial_load_failed", 204},
               {1, false, "interstitial_load_failed", -1009}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    engine::Scene scene;
    engine::DeviceProfile device;
    device.reachable = c.reachable;
    scene.SetService(&device);
    MediationSdkSettings settings = Quiet();
    settings.fillRate = c.fill;
    auto& sdk = MakeIn(scene, settings);
    // Stays 0 when the load succeeds, which is what the first row expects.
    int code = 0;
    std::vector<std::string> seen;
    sdk.events().interstitialLoaded.Add([&](const std::string&, const MediationAdInfo&) { seen.push_back("interstitial_loaded"); });
    sdk.events().interstitialLoadFailed.Add([&](const std::string&, const MediationErrorInfo& e) {
      seen.push_back("interstitial_load_failed");
      code = e.code;
    });
    sdk.Initialize();
    scene.RunFrames(4);
    sdk.LoadInterstitial(kUnit);
    sdk.LoadInterstitial(kUnit);  // one request at a time
    // Nine frames are 1.125 s, just past the 1 s load. Had the second request been accepted as
    // well, seen would hold two entries.
    scene.RunFrames(9);
    EXPECT_EQ(seen, (std::vector<std::string>{c.outcome}));
    EXPECT_EQ(code, c.code);
    // device is declared after scene and so destroyed before it; the scene must let go of it
    // first.
    scene.SetService<engine::DeviceProfile>(nullptr);
  }
}

// Loaded at 1.5 s and shown at once, the 3 s ad ends at 4.5 s. The reward is delivered before the
// hidden callback of the same frame, and without a grant the ad still pays revenue and closes.
TEST_F(LocalMediationTest, RewardedAdsRewardAtTheEndUnlessConfiguredNot) {
  for (bool grant : {true, false}) {
    SCOPED_TRACE(grant);
    MediationSdkSettings settings = Quiet();
    settings.grantReward = grant;
    engine::Scene scene;
    auto& sdk = MakeIn(scene, settings);
    CallbackLog log(sdk.events(), scene);
    sdk.Initialize();
    scene.RunFrames(4);
    sdk.LoadRewarded(kUnit);
    scene.RunFrames(8);
    ASSERT_TRUE(sdk.IsRewardedReady(kUnit));
    sdk.ShowRewarded(kUnit, std::nullopt, std::nullopt);
    // 26 frames are 3.25 s, two frames past the end of the ad.
    scene.RunFrames(26);
    std::vector<std::string> expected{"rewarded_loaded@1.5", "rewarded_revenue@1.625"};
    if (grant) expected.push_back("reward@4.5");
    expected.push_back("rewarded_hidden@4.5");
    EXPECT_EQ(log.lines, expected);
  }
}

// Each row sets one rate to 1 and leaves the others at 0, so its outcome is certain. The click
// comes halfway through the 2 s ad, at 1.5 + 1 = 2.5 s.
TEST_F(LocalMediationTest, ConfiguredFailuresClicksAndStuckAds) {
  struct Case {
    const char* name;
    double displayFail, stuck, click;
    std::vector<std::string> after;  // callbacks after the load
  } cases[] = {
      {"display fails", 1, 0, 0, {"interstitial_display_failed@1.625"}},
      {"never reports closing", 0, 1, 0, {"interstitial_revenue 0.012@1.625"}},
      {"clicked halfway", 0, 0, 1,
       {"interstitial_revenue 0.012@1.625", "interstitial_clicked@2.5", "interstitial_hidden@3.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediationSdkSettings settings = Quiet();
    settings.displayFailRate = c.displayFail;
    settings.stuckRate = c.stuck;
    settings.clickRate = c.click;
    engine::Scene scene;
    auto& sdk = MakeIn(scene, settings);
    CallbackLog log(sdk.events(), scene);
    sdk.Initialize();
    scene.RunFrames(4);
    sdk.LoadInterstitial(kUnit);
    scene.RunFrames(8);
    sdk.ShowInterstitial(kUnit, std::nullopt, std::nullopt);
    // 40 frames run to 6.5 s, well past the normal close at 3.5 s, so a missing hidden callback is
    // really missing and not just late.
    scene.RunFrames(40);
    std::vector<std::string> expected{"interstitial_loaded@1.5"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(log.lines, expected);
    // Holds for the stuck ad too: it leaves the screen, and only its hidden callback is withheld.
    EXPECT_FALSE(sdk.showingAd());
  }
}

TEST_F(LocalMediationTest, ShowingWithoutALoadedAdFailsToDisplay) {
  Make(Quiet());
  sdk->Initialize();
  Seconds(1);
  // Nothing was loaded, so the only callback is the failure, one frame after the call at 1 s.
  sdk->ShowInterstitial(kUnit, std::nullopt, std::nullopt);
  Seconds(0.25);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"interstitial_display_failed@1.125"}));
}

// Loaded at 1.5 s, the banner refreshes every 10 s, at 11.5 and 21.5. It is hidden from 11.75 s,
// so the second refresh still loads but pays nothing. The first load pays nothing either, as the
// banner was not yet shown.
TEST_F(LocalMediationTest, TheBannerLoadsAndPaysAtEachRefreshWhileShown) {
  MediationSdkSettings settings = Quiet();
  settings.bannerRefreshSeconds = 10;
  settings.bannerRevenue = 0.0005;
  Make(settings);
  sdk->Initialize();
  Seconds(0.5);
  sdk->CreateBanner(kUnit, BannerPosition::BottomCenter);
  sdk->SetBannerBackgroundColor(kUnit, {0.75f, 0.75f, 0.75f, 0.75f});
  Seconds(1.25);
  EXPECT_FALSE(sdk->bannerVisible()) << "loaded, not yet shown";
  sdk->ShowBanner(kUnit);
  EXPECT_TRUE(sdk->bannerVisible());
  // Called at 1.75 s and delivered one frame later, at 1.875.
  sdk->ClickBanner();
  Seconds(10);
  sdk->HideBanner(kUnit);
  Seconds(10);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"banner_loaded@1.5", "banner_clicked@1.875", "banner_revenue 0.0005@11.5",
                                                  "banner_loaded@11.5", "banner_loaded@21.5"}));
}

TEST_F(LocalMediationTest, TheSameSeedDrawsTheSameFills) {
  // Returns one character per load, F for filled and - for failed. Each run has its own scene and
  // SDK, so the seed is the only difference between runs.
  auto fills = [&](int seed) {
    MediationSdkSettings settings = Quiet();
    settings.fillRate = 0.5;
    settings.loadSeconds = 0;
    settings.seed = seed;
    engine::Scene scene;
    auto& sdk = MakeIn(scene, settings);
    std::string out;
    sdk.events().interstitialLoaded.Add([&](const std::string&, const MediationAdInfo&) { out += 'F'; });
    sdk.events().interstitialLoadFailed.Add([&](const std::string&, const MediationErrorInfo&) { out += '-'; });
    sdk.Initialize();
    scene.RunFrames(4);
    for (int i = 0; i < 32; ++i) {
      sdk.LoadInterstitial(kUnit);
      scene.RunFrames(2);
      // A ready ad is shown so that the next load starts with none held; 20 frames are 2.5 s,
      // enough for the 2 s ad to close.
      if (sdk.IsInterstitialReady(kUnit)) {
        sdk.ShowInterstitial(kUnit, std::nullopt, std::nullopt);
        scene.RunFrames(20);
      }
    }
    return out;
  };
  const std::string first = fills(7);
  EXPECT_EQ(first, fills(7));
  // Both outcomes must occur, because a generator that gave one constant answer would also repeat
  // itself for the same seed.
  EXPECT_NE(first.find('F'), std::string::npos);
  EXPECT_NE(first.find('-'), std::string::npos);
  EXPECT_NE(first, fills(8));
}

// With the interactive flag set, the 2 s length no longer closes the ad. It is still up 5 s after
// being shown, and goes away only once the close button is pressed.
TEST_F(LocalMediationTest, InAWindowTheAdWaitsForItsCloseControl) {
  Make(Quiet(), true);
  sdk->Initialize();
  Seconds(0.5);
  sdk->LoadInterstitial(kUnit);
  Seconds(1);
  sdk->ShowInterstitial(kUnit, std::nullopt, std::nullopt);
  engine::GameObject* panel = scene.Find(std::string("MediationOverlay/") + LocalMediationSdk::kFullScreenAdName);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->activeSelf());
  // Has no effect this early, which the showingAd check 5 s later confirms.
  sdk->CloseAd();  // not offered yet
  Seconds(5);
  EXPECT_TRUE(sdk->showingAd());
  EXPECT_TRUE(sdk->closeOffered());
  engine::GameObject* close = scene.Find(std::string("MediationOverlay/") + LocalMediationSdk::kFullScreenAdName + "/" +
                                         LocalMediationSdk::kCloseControlName);
  ASSERT_TRUE(close);
  EXPECT_TRUE(close->activeSelf());
  close->GetComponent<engine::Button>()->Press();
  Seconds(0.25);
  EXPECT_FALSE(sdk->showingAd());
  // The same panel object is still there after closing; it is deactivated rather than destroyed,
  // so the pointer found earlier remains usable.
  EXPECT_FALSE(panel->activeSelf());
  // Pressed at 6.5 s, reported on the next frame.
  EXPECT_EQ(log->lines.back(), "interstitial_hidden@6.625");
}

TEST(LocalStoreReviewTest, AnswersAfterTheDelayWithTheConfiguredErrors) {
  TempDir dir;
  engine::Scene scene;
  scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.125));
  StoreReviewSdkSettings settings;
  settings.delaySeconds = 0.5;
  settings.launchErrorCode = 7;
  auto& sdk = scene.AddSystem<LocalStoreReviewSdk>(dir.path() / "sdk", settings, scene.time());
  // Optionals keep "not answered yet" apart from error 0, which means success here.
  std::optional<int> requestError, launchError;
  std::shared_ptr<ReviewInfo> info;
  sdk.RequestReviewFlow([&](int e, std::shared_ptr<ReviewInfo> i) {
    requestError = e;
    info = std::move(i);
  });
  // Three frames are 0.375 s, short of the 0.5 s delay; the fourth reaches it.
  scene.RunFrames(3);
  EXPECT_FALSE(requestError);
  scene.RunFrames(1);
  EXPECT_EQ(requestError, 0);
  ASSERT_TRUE(info);
  sdk.LaunchReviewFlow(info, [&](int e) { launchError = e; });
  scene.RunFrames(4);
  EXPECT_EQ(launchError, 7);
  const auto lines = ReadJsonLines(sdk.recordFile());
  // One line for each call and one for each callback; the assertion guards the indexing below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["call"], "request_review_flow");
  EXPECT_EQ(lines[3]["callback"], "launch_review_flow");
  EXPECT_EQ(lines[3]["error"], 7);
}

TEST(MediationSettingsTest, DefaultsEveryKeyAndErrors) {
  SdkSettings settings;
  // An empty string means that parsing succeeded. With an empty object, each setting keeps its
  // default.
  ASSERT_EQ(ParseSdkSettings("{}", "sdk.json", settings), "");
  EXPECT_EQ(settings.mediation.fillRate, 0.9);
  EXPECT_EQ(settings.mediation.countryCode, "US");
  EXPECT_TRUE(settings.mediation.grantReward);
  EXPECT_EQ(settings.storeReview.launchErrorCode, 0);

  const char* full = R"({
    "mediation": {"initDelaySeconds": 0, "countryCode": "CN", "fillRate": 0.25, "rewardedFillRate": 0.75, "loadSeconds": 3,
      "interstitialSeconds": 4, "rewardedSeconds": 6, "displayFailRate": 0.5, "stuckRate": 0.1, "grantReward": false,
      "clickRate": 1, "interstitialRevenue": 0.1, "rewardedRevenue": 0.2, "bannerRevenue": 0.3,
      "bannerRefreshSeconds": 15, "networkName": "Net", "seed": 42},
    "storeReview": {"delaySeconds": 2, "requestErrorCode": 3, "launchErrorCode": 4}
  })";
  // Parses into the object already used above, so the values checked next must replace the
  // defaults.
  ASSERT_EQ(ParseSdkSettings(full, "sdk.json", settings), "");
  const MediationSdkSettings& m = settings.mediation;
  EXPECT_EQ(m.countryCode, "CN");
  EXPECT_EQ(m.fillRate, 0.25);
  EXPECT_EQ(m.rewardedFillRate, 0.75);
  EXPECT_FALSE(m.grantReward);
  EXPECT_EQ(m.stuckRate, 0.1);
  EXPECT_EQ(m.bannerRefreshSeconds, 15);
  EXPECT_EQ(m.networkName, "Net");
  EXPECT_EQ(m.seed, 42);
  EXPECT_EQ(settings.storeReview.delaySeconds, 2);
  EXPECT_EQ(settings.storeReview.requestErrorCode, 3);

  // Each expected text is only the start of the message; the last row leaves out the upper bound.
  const std::pair<const char*, const char*> errors[] = {
      {R"({"mediation": {"fillRate": 1.5}})", "sdk.json: \"mediation.fillRate\" must be between 0 and 1"},
      {R"({"mediation": {"grantReward": 1}})", "sdk.json: \"mediation.grantReward\" must be true or false"},
      {R"({"mediation": {"countryCode": 86}})", "sdk.json: \"mediation.countryCode\" must be a string"},
      {R"({"mediation": {"bannerRefreshSeconds": 0}})", "sdk.json: \"mediation.bannerRefreshSeconds\" must be at least 1"},
      {R"({"mediation": {"fill": 1}})", "sdk.json: \"mediation.fill\" is not a known setting"},
      {R"({"storeReview": {"requestErrorCode": -1}})", "sdk.json: \"storeReview.requestErrorCode\" must be between 0"},
  };
  for (const auto& [text, error] : errors) {
    SCOPED_TRACE(text);
    // Fresh defaults for each row. A rejected file must not be applied in part, so the 1.5 of the
    // first row may not show up in fillRate.
    SdkSettings kept;
    const std::string e = ParseSdkSettings(text, "sdk.json", kept);
    // rfind with position 0 looks only at the start of the string, which makes this a prefix test.
    EXPECT_EQ(e.rfind(error, 0), 0u) << e;
    EXPECT_EQ(kept.mediation.fillRate, 0.9) << "left as it was";
  }
}

}  // namespace
}  // namespace services_test
