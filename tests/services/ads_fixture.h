// Fixtures of the ad tests: a mediation SDK fake that records calls and answers only when told,
// a review service fake, the build's keys, and a started system service with its ad service.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "services/sdk/mediation_sdk.h"
#include "services/sdk/store_review_sdk.h"
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {

inline constexpr const char* kInterstitialUnit = "1111111111111111";
inline constexpr const char* kRewardedUnit = "2222222222222222";
inline constexpr const char* kBannerUnit = "3333333333333333";

class TestAdKeys : public AdKeys {
 public:
  Key MaxSdkKey() const override { return sdkKey; }
  Key MaxInterstitialAdUnitId() const override { return std::string(kInterstitialUnit); }
  Key MaxRewardedAdUnitId() const override { return std::string(kRewardedUnit); }
  Key MaxBannerAdUnitId() const override { return std::string(kBannerUnit); }
  static inline Key sdkKey = std::string("test-sdk-key");
};

// Answers nothing by itself: a test says when initialisation ends, a load fills or fails, an ad
// closes; the callbacks then run at once.
class FakeMediationSdk : public IMediationSdk {
 public:
  MediationEvents ev;
  bool initialized = false;
  int initializeCalls = 0;
  std::string countryCode = "US";
  bool interstitialReady = false, rewardedReady = false;
  std::vector<std::string> calls;  // "load_interstitial", "show_rewarded", ...
  std::vector<std::optional<std::string>> shownPlacements;

  MediationEvents& events() override { return ev; }
  void Initialize() override { ++initializeCalls; }
  bool IsInitialized() const override { return initialized; }
  std::string CountryCode() const override { return countryCode; }
  void LoadInterstitial(const std::string& unit) override { calls.push_back("load_interstitial " + unit); }
  void LoadRewarded(const std::string& unit) override { calls.push_back("load_rewarded " + unit); }
  bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
  bool IsRewardedReady(const std::string&) const override { return rewardedReady; }
  void ShowInterstitial(const std::string& unit, const std::optional<std::string>& placement,
                        const std::optional<std::string>&) override {
    calls.push_back("show_interstitial " + unit);
    shownPlacements.push_back(placement);
    interstitialReady = false;
  }
  void ShowRewarded(const std::string& unit, const std::optional<std::string>& placement,
                    const std::optional<std::string>&) override {
    calls.push_back("show_rewarded " + unit);
    shownPlacements.push_back(placement);
    rewardedReady = false;
  }
  void CreateBanner(const std::string& unit, BannerPosition) override { calls.push_back("create_banner " + unit); }
  void SetBannerBackgroundColor(const std::string& unit, MediationRgba c) override {
    calls.push_back("banner_color " + unit);
    bannerColor = c;
  }
  void ShowBanner(const std::string& unit) override { calls.push_back("show_banner " + unit); }
  void HideBanner(const std::string& unit) override { calls.push_back("hide_banner " + unit); }
  void ShowMediationDebugger() override { calls.push_back("debugger"); }

  int count(const std::string& call) const {
    int n = 0;
    for (auto& c : calls) n += c.rfind(call, 0) == 0;
    return n;
  }
  MediationAdInfo Info(const char* unit, double revenue = 0) const { return {unit, "TestNet", std::nullopt, revenue}; }

  MediationRgba bannerColor;
};

class FakeStoreReviewSdk : public IStoreReviewSdk {
 public:
  int requestError = 0, launchError = 0;
  int requests = 0, launches = 0;
  std::function<void(int, std::shared_ptr<ReviewInfo>)> pendingRequest;
  std::function<void(int)> pendingLaunch;

  void RequestReviewFlow(std::function<void(int, std::shared_ptr<ReviewInfo>)> onDone) override {
    ++requests;
    pendingRequest = std::move(onDone);
  }
  void LaunchReviewFlow(std::shared_ptr<ReviewInfo>, std::function<void(int)> onDone) override {
    ++launches;
    pendingLaunch = std::move(onDone);
  }
  // Answers whatever is outstanding.
  void Answer() {
    if (auto r = std::exchange(pendingRequest, nullptr)) r(requestError, requestError ? nullptr : std::make_shared<ReviewInfo>());
    if (auto l = std::exchange(pendingLaunch, nullptr)) l(launchError);
  }
};

// A system service started with the test keys and the fakes, on a 1/8 s clock (exact in binary,
// so timer sums are exact). The service canvas exists, so the emergency button is made on it.
class AdScene {
 public:
  static constexpr double kStep = 0.125;

  AdScene() : s(dir.path(), kStep) {
    TestAdKeys::sdkKey = std::string("test-sdk-key");
    s.sdks.mediation = &sdk;
    s.sdks.storeReview = &review;
    engine::GameObject& canvas = s.scene->CreateGameObject("ServiceCanvas");
    canvas.AddComponent<engine::RectTransform>();
    s.service->canvas = &canvas.AddComponent<engine::Canvas>();
    s.service->canvasTransform = &canvas.transform();
  }
  ~AdScene() { AbTestsBase::Banner = true; }

  // Starts the services and lets the SDK finish initialising.
  void Start(bool initialize = true) {
    s.Start();
    if (initialize) {
      sdk.initialized = true;
      Run(1);
    }
  }
  void Run(int frames) { s.scene->RunFrames(frames); }
  void RunSeconds(double seconds) { Run(static_cast<int>(seconds / kStep + 0.5)); }

  // Lets the pending loads fill and the poll find them.
  void LoadBoth() {
    sdk.interstitialReady = sdk.rewardedReady = true;
    RunSeconds(2);
  }

  AdService& ads() { return *s.ads; }
  SystemService& service() { return *s.service; }
  std::vector<std::string> events() const { return QueueNames(*s.service->analytics()); }
  int eventCount(const std::string& name) const {
    int n = 0;
    for (auto& e : events()) n += e == name;
    return n;
  }

  TempDir dir;
  ServiceScene s;
  FakeMediationSdk sdk;
  FakeStoreReviewSdk review;
  AdKeys::Registration keys = AdKeys::RegisterDerived([] { return std::make_unique<TestAdKeys>(); });
};

}  // namespace services_test
