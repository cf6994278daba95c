// AdService: the component that speaks to the ad-mediation SDK. It initialises the SDK, keeps one
// interstitial and one rewarded ad loaded (retrying with a back-off), shows the banner when the
// banner test allows it, shows full-screen ads and waits for them to close, offers an emergency
// "next" button when an ad overstays, and turns the SDK's revenue and click callbacks into
// analytics events. It also decides whether the device is in China (which switches Firebase off).
//
// It lives next to the system service, which starts it (CoStart) and steps it every frame
// (ManualUpdate). The SDK comes from the scene's SdkServices; the pacing of interstitials is the
// system service's.
//
// Each ad slot is one float timer with four states (see the constants below): Loaded, Queued (a
// load is due when it counts down to 0), Loading (a request is outstanding; the load-state poll
// watches it) and Idle (no ad wanted; the rewarded slot only).
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "services/ad_keys.h"
#include "services/sdk/mediation_sdk.h"

namespace Orvane::HyperCasual {

class Analytics;
class SystemService;

class AdService : public engine::Component {
 public:
  // Slot timer values and bounds.
  static constexpr float kLoaded = std::numeric_limits<float>::max();
  static constexpr float kIdle = -std::numeric_limits<float>::max();
  static constexpr float kBound = 1e10f;
  // Written into a slot to queue a load for the next step.
  static constexpr float kQueueNow = 0.001f;

  static bool IsLoaded(float t) { return t > kBound; }
  static bool IsQueued(float t) { return t > 0 && t < kBound; }
  static bool IsLoading(float t) { return t > -kBound && t <= 0; }
  static bool IsIdle(float t) { return t <= -kBound; }

  // ---- settings (scene-set) ----
  float emergencyNextButtonWaitTime = 5;  // seconds a full-screen ad may stay before the button shows
  float checkLoadStateInterval = 1;       // seconds between load-state polls of loading ads
  // Full-screen "next" button on the service's canvas; hidden except while an ad overstays. When
  // the scene gives none, the start routine makes one under the service's canvas transform.
  engine::Ref<engine::Button> emergencyNextButton;

  static void Reflect(engine::TypeBuilder<AdService>& t);

  ~AdService() override;

  // ---- state ----
  // A full-screen ad is being shown; play time stops counting meanwhile.
  bool Playing() const { return playing_; }
  // The last show request ended with an ad shown (closed normally or through the emergency button).
  bool LastAdShown() const { return lastAdShown_; }
  // The reward came during the last rewarded show.
  bool LastRewardedReceived() const { return lastRewardedReceived_; }
  // The SDK's country code designates China.
  bool IsInChina() const { return isInChina_; }
  // The emergency next button is visible.
  bool AnyVisible() const;
  bool ready() const { return ready_; }

  bool InterstitialReady() const { return IsLoaded(interstitialLoadTimer_); }
  bool RewardedReady() const { return IsLoaded(rewardedLoadTimer_); }
  float interstitialLoadTimer() const { return interstitialLoadTimer_; }
  float rewardedLoadTimer() const { return rewardedLoadTimer_; }
  int interstitialLoadFailCount() const { return interstitialLoadFailCount_; }
  int rewardedLoadFailCount() const { return rewardedLoadFailCount_; }

  // ---- operations ----
  // Start routine: ends when the SDK is initialised or initialisation is skipped. The SDK is the
  // scene's SdkServices::mediation (absent: no ads for the run).
  engine::Routine CoStart(SystemService& systemService, Analytics* analytics, std::shared_ptr<AdKeys> adKeys);
  // The per-frame step; does nothing before the start routine has ended.
  void ManualUpdate();
  // Asks for a rewarded ad: an Idle or Queued slot is queued for the next step (cutting a back-off
  // wait short); a Loaded or Loading slot is left alone.
  void LoadRewarded();
  // Show routines: end at once when nothing is loaded, else when the ad has closed (or the
  // emergency button was pressed). Read LastAdShown / LastRewardedReceived afterwards.
  engine::Routine CoShowInterstitial(std::optional<std::string> placement = std::nullopt);
  engine::Routine CoShowRewarded();
  // Hides the banner at the next step.
  void HideBanner() { bannerDisableRequested_ = true; }
  void ShowMediationDebugger();
  void OnClickEmergencyNextButton();

  // Test seam: marks a full-screen ad as showing.
  void SetPlayingForTesting(bool playing) { playing_ = playing; }

 protected:
  void OnDestroy() override;

 private:
  engine::Routine CoInitializeMaxSdk();
  void SetupMaxSdkCallbacks();
  void ProcessMaxSdkConfiguration();
  void LoadInterstitialInternal();
  void LoadRewardedInternal();
  void OnInterstitialLoadFailed();
  void OnRewardedLoadFailed();
  engine::Routine CoWaitAd();
  void SetEmergencyButtonVisible(bool visible);
  void MakeEmergencyButton(SystemService& systemService);
  bool Reachable() const;
  void Unsubscribe();
  std::string Key(AdKeys::Key (AdKeys::*key)() const) const;

  SystemService* systemService_ = nullptr;
  Analytics* analytics_ = nullptr;
  std::shared_ptr<AdKeys> adKeys_;
  IMediationSdk* sdk_ = nullptr;
  bool playing_ = false;
  bool lastAdShown_ = false;
  bool lastRewardedReceived_ = false;
  bool isInChina_ = false;
  bool ready_ = false;
  int interstitialLoadFailCount_ = 0;
  int rewardedLoadFailCount_ = 0;
  float interstitialLoadTimer_ = 0;
  float rewardedLoadTimer_ = 0;
  float loadStateCheckTimer_ = 0;
  bool bannerDisableRequested_ = false;
  bool currentBannerClicked_ = false;
  bool currentFullScreenAdClicked_ = false;
  std::string interstitialUnit_, rewardedUnit_, bannerUnit_;
  engine::ListenerId emergencyClickListener_ = 0;
  engine::ListenerId bannerLoadedListener_ = 0;
};

}  // namespace Orvane::HyperCasual
