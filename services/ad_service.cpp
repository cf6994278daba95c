/*
 * Runs banner, interstitial and rewarded ads through a mediation SDK. CoStart prepares the
 * emergency button, initialises the SDK and hooks up its events; only then does ManualUpdate begin
 * to work the load timers. Each full-screen format has one timer that doubles as its state: a
 * queued timer counts down to a request, 0 means a request is under way, and other marks stand for
 * idle and loaded. The show routines set playing_ and wait until an SDK event or the emergency
 * button clears it, leaving the outcome in lastAdShown_ and lastRewardedReceived_.
 */
#include "services/ad_service.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "engine/audio/audio_system.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/platform/device_profile.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "services/ab_test.h"
#include "services/analytics.h"
#include "services/sdk/sdk_services.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

namespace {

// Seconds until the next try after the n-th failure in a row: 2, 4, ... 64, then 64 again.
float BackOffSeconds(int failures) { return std::exp2(static_cast<float>(std::min(failures, 6))); }

std::string TimerText(float t) {
  std::string s = std::to_string(t);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

AdService::~AdService() { Unsubscribe(); }

void AdService::OnDestroy() { Unsubscribe(); }

// Runs from both OnDestroy and the destructor. Setting the id to 0 makes the second call do
// nothing, and a button that is already gone is skipped.
void AdService::Unsubscribe() {
  if (engine::Button* button = emergencyNextButton.get())
    if (emergencyClickListener_ != 0) button->clicked.Remove(emergencyClickListener_);
  emergencyClickListener_ = 0;
}

// Turns a missing key object and an absent key into an empty string, so callers need only one
// empty() test to know that a format is off.
std::string AdService::Key(AdKeys::Key (AdKeys::*key)() const) const {
  if (!adKeys_) return {};
  return ((*adKeys_).*key)().value_or(std::string());
}

bool AdService::AnyVisible() const {
  const engine::Button* button = emergencyNextButton.get();
  return button && button->gameObject().activeSelf();
}

// Without a device profile the network counts as reachable, so loads are still tried.
bool AdService::Reachable() const {
  const engine::DeviceProfile* device = scene().GetService<engine::DeviceProfile>();
  return !device || device->reachable;
}

// ---- start-up ----

engine::Routine AdService::CoStart(SystemService& systemService, Analytics* analytics, std::shared_ptr<AdKeys> adKeys) {
  systemService_ = &systemService;
  analytics_ = analytics;
  adKeys_ = std::move(adKeys);
  loadStateCheckTimer_ = checkLoadStateInterval;
  rewardedLoadTimer_ = kIdle;

  // A button assigned through the reflected field is used as it is; one is built only when none
  // was given.
  if (!emergencyNextButton) MakeEmergencyButton(systemService);
  if (engine::Button* button = emergencyNextButton.get())
    emergencyClickListener_ = button->clicked.Add([self = engine::Ref<AdService>(this)] {
      if (AdService* s = self.get()) s->OnClickEmergencyNextButton();
    });
  SetEmergencyButtonVisible(false);

  co_yield CoInitializeMaxSdk();
  // Set even when the SDK is missing or failed to initialise. ManualUpdate and the show routines
  // therefore test sdk_ themselves.
  ready_ = true;
}

void AdService::MakeEmergencyButton(SystemService& systemService) {
  engine::Transform* parent = systemService.canvasTransform.get();
  if (!parent) return;  // no service canvas: an ad that never closes cannot be left early
  using namespace engine;
  GameObject& object = scene().CreateGameObject("EmergencyNextButton", parent);
  object.AddComponent<RectTransform>().StretchToParent();
  // A dark veil over the game; the ad itself covers it while it is up.
  object.AddComponent<Image>().setColor({0, 0, 0, 0.6f});
  Button& button = object.AddComponent<Button>();
  GameObject& label = scene().CreateGameObject("Label", &object.transform());
  RectTransform& rect = label.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = {0.5f, 0.3f};
  rect.sizeDelta = {400, 120};
  Text& text = label.AddComponent<Text>();
  text.setFontSize(56);
  text.setAlignment(TextAnchor::MiddleCenter);
  text.setColor(Color::white());
  // The label lies over the button, so it must not catch the clicks meant for it.
  text.setRaycastTarget(false);
  text.setText("NEXT >");
  emergencyNextButton = &button;
}

// Every early exit leaves sdk_ null, which the rest of the service reads as ads being off. The
// wait for the SDK goes on frame by frame without a limit, and ManualUpdate stays inactive until
// it is over.
engine::Routine AdService::CoInitializeMaxSdk() {
  const AdKeys::Key sdkKey = adKeys_ ? adKeys_->MaxSdkKey() : std::nullopt;
  if (!sdkKey || sdkKey->empty()) {
    engine::Debug::LogError("No MaxSDK Key. Inialization Skipped.");
    co_return;
  }
  const SdkServices* sdks = scene().GetService<SdkServices>();
  sdk_ = sdks ? sdks->mediation : nullptr;
  if (!sdk_) {
    engine::Debug::LogError("AdService: no ad-mediation SDK in this run; ads are off");
    co_return;
  }
  try {
    sdk_->Initialize();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e, "AdService.CoInitializeMaxSdk");
    sdk_ = nullptr;
    co_return;
  }
  while (!sdk_->IsInitialized()) co_yield nullptr;
  // An exception here or in the next step is logged but keeps sdk_, so whatever was set up before
  // it stays in use.
  try {
    SetupMaxSdkCallbacks();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e, "AdService.SetupMaxSdkCallbacks");
  }
  try {
    ProcessMaxSdkConfiguration();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e, "AdService.ProcessMaxSdkConfiguration");
  }
}

void AdService::SetupMaxSdkCallbacks() {
  MediationEvents& ev = sdk_->events();
  // Callbacks reach the service through a weak handle, so an SDK that outlives the service calls
  // into nothing.
  const engine::Ref<AdService> self(this);
  // Wraps a handler so that it gets the live service as its first argument, followed by the
  // event's own arguments, and returns the listener id needed to remove it again.
  auto on = [&](auto& event, auto handler) {
    return event.Add([self, handler](const auto&... args) {
      if (AdService* s = self.get()) handler(*s, args...);
    });
  };

  bannerUnit_ = Key(&AdKeys::MaxBannerAdUnitId);
  // The test switch is read only here, so it must have its drawn value before CoStart gets this
  // far.
  if (AbTestsBase::Banner && !bannerUnit_.empty()) {
    on(ev.bannerRevenuePaid, [](AdService& s, const std::string&, const MediationAdInfo& info) {
      // A paid impression re-arms click reporting, so repeated clicks on the same banner count
      // once until the next one is paid.
      s.currentBannerClicked_ = false;
      if (info.revenue > 0 && s.analytics_)
        s.analytics_->AddRevenueEvent("banner", info.revenue, info.networkName, info.adUnitId, info.placement);
    });
    on(ev.bannerClicked, [](AdService& s, const std::string&, const MediationAdInfo&) {
      if (s.currentBannerClicked_) return;
      s.currentBannerClicked_ = true;
      if (s.analytics_) s.analytics_->AddEvent(std::string("ov_ad_click"), {Analytics::Param("placement", "banner")});
    });
    bannerLoadedListener_ = on(ev.bannerLoaded, [](AdService& s, const std::string& unit, const MediationAdInfo&) {
      // Only the first load shows the banner; later refreshes keep its visibility as it is.
      if (s.sdk_) {
        s.sdk_->events().bannerLoaded.Remove(s.bannerLoadedListener_);
        s.sdk_->ShowBanner(unit);
      }
    });
    // Created after its listeners are in place, so the first load event cannot be missed.
    sdk_->CreateBanner(bannerUnit_, BannerPosition::BottomCenter);
    sdk_->SetBannerBackgroundColor(bannerUnit_, {0.75f, 0.75f, 0.75f, 0.75f});
  } else {
    bannerUnit_.clear();  // no banner: HideBanner has nothing to hide
  }

  interstitialUnit_ = Key(&AdKeys::MaxInterstitialAdUnitId);
  if (!interstitialUnit_.empty()) {
    // Clearing playing_ releases CoWaitAd. lastAdShown_ stays false as the show routine set it,
    // which is how a failed display differs from an ad that was shown and closed.
    on(ev.interstitialDisplayFailed, [](AdService& s, const std::string&, const MediationErrorInfo&, const MediationAdInfo&) {
      if (s.analytics_) s.analytics_->AddErrorEvent("AddService.InterstitialDisplayFailed");
      s.playing_ = false;
      s.interstitialLoadTimer_ = kQueueNow;
    });
    on(ev.interstitialHidden, [](AdService& s, const std::string&, const MediationAdInfo&) {
      s.playing_ = false;
      s.lastAdShown_ = true;
      s.interstitialLoadTimer_ = kQueueNow;
    });
    on(ev.interstitialRevenuePaid, [](AdService& s, const std::string&, const MediationAdInfo& info) {
      if (info.revenue > 0 && s.analytics_)
        s.analytics_->AddRevenueEvent("interstitial", info.revenue, info.networkName, info.adUnitId, info.placement);
    });
    on(ev.interstitialLoadFailed, [](AdService& s, const std::string&, const MediationErrorInfo&) {
      s.OnInterstitialLoadFailed();
    });
    on(ev.interstitialClicked, [](AdService& s, const std::string&, const MediationAdInfo&) {
      if (s.currentFullScreenAdClicked_) return;
      s.currentFullScreenAdClicked_ = true;
      if (s.analytics_)
        s.analytics_->AddEvent(std::string("ov_ad_click"), {Analytics::Param("placement", "interstitial")});
    });
    // Interstitials are loaded ahead of need: the first is queued here, and each one that closes
    // or fails to display queues the next.
    interstitialLoadTimer_ = kQueueNow;
  }

  rewardedUnit_ = Key(&AdKeys::MaxRewardedAdUnitId);
  if (!rewardedUnit_.empty()) {
    auto closed = [](AdService& s) {
      s.playing_ = false;
      // After an earned reward the slot waits until the game asks again. An ad closed early or not
      // displayed has earned none, so a replacement is queued at once.
      s.rewardedLoadTimer_ = s.lastRewardedReceived_ ? kIdle : kQueueNow;
    };
    on(ev.rewardedDisplayFailed,
       [closed](AdService& s, const std::string&, const MediationErrorInfo&, const MediationAdInfo&) {
         if (s.analytics_) s.analytics_->AddErrorEvent("AddService.RewardedDisplayFailed");
         closed(s);
       });
    on(ev.rewardedHidden, [closed](AdService& s, const std::string&, const MediationAdInfo&) {
      s.lastAdShown_ = true;
      closed(s);
    });
    on(ev.rewardedRevenuePaid, [](AdService& s, const std::string&, const MediationAdInfo& info) {
      if (info.revenue > 0 && s.analytics_)
        s.analytics_->AddRevenueEvent("rewarded", info.revenue, info.networkName, info.adUnitId, info.placement);
    });
    on(ev.rewardedReceivedReward, [](AdService& s, const std::string&, const MediationReward&, const MediationAdInfo&) {
      s.lastRewardedReceived_ = true;
    });
    on(ev.rewardedLoadFailed, [](AdService& s, const std::string&, const MediationErrorInfo&) {
      s.OnRewardedLoadFailed();
    });
    on(ev.rewardedClicked, [](AdService& s, const std::string&, const MediationAdInfo&) {
      if (s.currentFullScreenAdClicked_) return;
      s.currentFullScreenAdClicked_ = true;
      if (s.analytics_) s.analytics_->AddEvent(std::string("ov_ad_click"), {Analytics::Param("placement", "rewarded")});
    });
    // The rewarded slot stays Idle until the game asks for one.
  }
}

void AdService::ProcessMaxSdkConfiguration() {
  std::string code = sdk_->CountryCode();
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The code is upper-cased first, so "cn" matches as well. "CHN" and "CHINA" need their own tests
  // because neither contains "CN".
  isInChina_ = code.find("CN") != std::string::npos || code.find("CHN") != std::string::npos ||
               code.find("CHINA") != std::string::npos;
  engine::Debug::Log("CountryCode: " + code + " isInChina=" + (isInChina_ ? "True" : "False"));
}

// ---- per frame ----

void AdService::ManualUpdate() {
  if (!ready_) return;
  // Unscaled time keeps loads and retries moving while the game's time scale is 0.
  const float dt = time().unscaledDeltaTime();

  // One slot per frame, rewarded first: no interstitial is requested while a rewarded ad is
  // queued or loading.
  if (rewardedLoadTimer_ > -kBound && rewardedLoadTimer_ < kBound) {
    if (IsQueued(rewardedLoadTimer_)) {
      rewardedLoadTimer_ -= dt;
      if (rewardedLoadTimer_ <= 0) LoadRewardedInternal();
    }
  } else if (IsQueued(interstitialLoadTimer_)) {
    interstitialLoadTimer_ -= dt;
    if (interstitialLoadTimer_ <= 0) LoadInterstitialInternal();
  }

  loadStateCheckTimer_ -= dt;
  // Successful full-screen loads are noticed by this poll, not by an event, so an ad can be ready
  // for up to one interval before its slot says so. Only a slot that is loading is checked, and
  // success starts the count of failures afresh.
  if (loadStateCheckTimer_ <= 0) {
    if (sdk_) {
      if (IsLoading(interstitialLoadTimer_) && !interstitialUnit_.empty() && sdk_->IsInterstitialReady(interstitialUnit_)) {
        interstitialLoadFailCount_ = 0;
        interstitialLoadTimer_ = kLoaded;
      }
      if (IsLoading(rewardedLoadTimer_) && !rewardedUnit_.empty() && sdk_->IsRewardedReady(rewardedUnit_)) {
        rewardedLoadFailCount_ = 0;
        rewardedLoadTimer_ = kLoaded;
      }
    }
    loadStateCheckTimer_ = checkLoadStateInterval;
  }

  if (bannerDisableRequested_ && !bannerUnit_.empty()) {
    if (sdk_) sdk_->HideBanner(bannerUnit_);
    bannerDisableRequested_ = false;
  }
}

void AdService::LoadRewarded() {
  // A request also cuts a back-off short: a slot with 64 seconds left to wait is queued for now. A
  // slot that is loading or already loaded is left alone, so no second request goes out.
  if (IsIdle(rewardedLoadTimer_) || IsQueued(rewardedLoadTimer_)) rewardedLoadTimer_ = kQueueNow;
}

void AdService::LoadInterstitialInternal() {
  if (!Reachable() || !sdk_ || interstitialUnit_.empty()) {
    // No request was made, so the count restarts: the failure call below raises it to 1 and the
    // next try comes after 2 seconds. Being offline thus never builds up to the long waits that
    // failures reported by the SDK lead to.
    interstitialLoadFailCount_ = 0;
    OnInterstitialLoadFailed();
    return;
  }
  sdk_->LoadInterstitial(interstitialUnit_);
  interstitialLoadTimer_ = 0;
}

void AdService::LoadRewardedInternal() {
  engine::Debug::Log("LoadRewarded");
  if (!Reachable() || !sdk_ || rewardedUnit_.empty()) {
    rewardedLoadFailCount_ = 0;
    OnRewardedLoadFailed();
    return;
  }
  sdk_->LoadRewarded(rewardedUnit_);
  rewardedLoadTimer_ = 0;
}

// Called for the SDK's failure event and for a load that could not be requested. The count is
// raised before the wait is worked out, so the first failure waits 2 seconds and the third 8.
void AdService::OnInterstitialLoadFailed() {
  ++interstitialLoadFailCount_;
  interstitialLoadTimer_ = BackOffSeconds(interstitialLoadFailCount_);
  engine::Debug::Log("Interstitial Load Failed: " + std::to_string(interstitialLoadFailCount_) +
                     " t=" + TimerText(interstitialLoadTimer_));
}

void AdService::OnRewardedLoadFailed() {
  ++rewardedLoadFailCount_;
  rewardedLoadTimer_ = BackOffSeconds(rewardedLoadFailCount_);
  engine::Debug::Log("Rewarded Load Failed: " + std::to_string(rewardedLoadFailCount_) +
                     " t=" + TimerText(rewardedLoadTimer_));
}

// ---- shows ----

engine::Routine AdService::CoShowInterstitial(std::optional<std::string> placement) {
  // Leaves before touching the result flags, which belong to the ad now playing.
  if (playing_) co_return;
  lastAdShown_ = false;
  if (!adKeys_ || interstitialUnit_.empty() || !sdk_) {
    SetEmergencyButtonVisible(false);
    co_return;
  }
  if (!InterstitialReady()) {
    if (analytics_) analytics_->AddEvent(std::string("ov_interstitial_not_ready"));
    SetEmergencyButtonVisible(false);
    co_return;
  }
  // Set before the SDK call, so that a display failure reported from inside the call can still
  // clear it and end the wait.
  playing_ = true;
  currentFullScreenAdClicked_ = false;
  sdk_->ShowInterstitial(interstitialUnit_, placement, std::nullopt);
  co_yield CoWaitAd();
  SetEmergencyButtonVisible(false);
}

// Follows the interstitial's path with a second result: lastAdShown_ tells that the ad ran,
// lastRewardedReceived_ that the reward was earned. An ad that is not ready ends the routine
// without an analytics event.
engine::Routine AdService::CoShowRewarded() {
  if (playing_) co_return;
  lastAdShown_ = false;
  lastRewardedReceived_ = false;
  if (!adKeys_ || rewardedUnit_.empty() || !sdk_ || !RewardedReady()) {
    SetEmergencyButtonVisible(false);
    co_return;
  }
  playing_ = true;
  currentFullScreenAdClicked_ = false;
  sdk_->ShowRewarded(rewardedUnit_, std::nullopt, std::nullopt);
  co_yield CoWaitAd();
  SetEmergencyButtonVisible(false);
}

// Ends on the first frame that finds playing_ cleared, whether the ad was hidden, failed to
// display or was left by the emergency button; the audio device is reset in each case.
engine::Routine AdService::CoWaitAd() {
  float elapsed = 0;
  for (;;) {
    if (!playing_) {
      // The ad may have taken the audio device; reopening it brings the game's sound back.
      if (engine::AudioSystem* audio = scene().GetSystem<engine::AudioSystem>()) audio->ResetDevice();
      co_return;
    }
    elapsed += time().unscaledDeltaTime();
    // Asked again on every frame past the limit, which costs little because
    // SetEmergencyButtonVisible acts only on a change.
    if (elapsed >= emergencyNextButtonWaitTime) SetEmergencyButtonVisible(true);
    co_yield nullptr;
  }
}

// Counts the ad as shown but grants no reward. The load timers are left alone; the SDK's own
// hidden or display-failed event sets them when it arrives.
void AdService::OnClickEmergencyNextButton() {
  playing_ = false;
  lastAdShown_ = true;
  SetEmergencyButtonVisible(false);
}

void AdService::SetEmergencyButtonVisible(bool visible) {
  if (engine::Button* button = emergencyNextButton.get())
    if (button->gameObject().activeSelf() != visible) button->gameObject().SetActive(visible);
}

void AdService::ShowMediationDebugger() {
  if (sdk_) sdk_->ShowMediationDebugger();
}

void AdService::Reflect(engine::TypeBuilder<AdService>& t) {
  t.Field("emergencyNextButtonWaitTime", &AdService::emergencyNextButtonWaitTime)
      .Field("checkLoadStateInterval", &AdService::checkLoadStateInterval)
      .Field("emergencyNextButton", &AdService::emergencyNextButton)
      .Method("OnClickEmergencyNextButton", &AdService::OnClickEmergencyNextButton);
}

}  // namespace Orvane::HyperCasual
