// The slice of the ad-mediation SDK that the ad service calls, and the callbacks it subscribes to.
//
// The real SDK is outside the program; LocalMediationSdk (local_mediation_sdk.h) stands in for it.
// Calls return at once; what they cause arrives later through the events below, on the main thread.
#pragma once

#include <optional>
#include <string>

#include "engine/core/event.h"

namespace Orvane::HyperCasual {

// What the SDK tells about a shown or loaded ad.
struct MediationAdInfo {
  std::string adUnitId;
  std::optional<std::string> networkName;
  std::optional<std::string> placement;  // the placement given to the show call
  double revenue = 0;                    // USD; meaningful in revenue-paid callbacks
};

struct MediationErrorInfo {
  int code = 0;
  std::string message;
};

struct MediationReward {
  std::string label;
  int amount = 0;
};

struct MediationRgba {
  float r = 0, g = 0, b = 0, a = 0;
};

enum class BannerPosition { BottomCenter, TopCenter };

// The SDK's callbacks, one event each. Subscribing is Add; the ad service removes the banner
// loaded listener after its first call.
struct MediationEvents {
  engine::Event<const std::string&, const MediationAdInfo&> interstitialLoaded;
  engine::Event<const std::string&, const MediationErrorInfo&> interstitialLoadFailed;
  engine::Event<const std::string&, const MediationAdInfo&> interstitialHidden;
  engine::Event<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> interstitialDisplayFailed;
  engine::Event<const std::string&, const MediationAdInfo&> interstitialRevenuePaid;
  engine::Event<const std::string&, const MediationAdInfo&> interstitialClicked;

  engine::Event<const std::string&, const MediationAdInfo&> rewardedLoaded;
  engine::Event<const std::string&, const MediationErrorInfo&> rewardedLoadFailed;
  engine::Event<const std::string&, const MediationAdInfo&> rewardedHidden;
  engine::Event<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> rewardedDisplayFailed;
  engine::Event<const std::string&, const MediationAdInfo&> rewardedRevenuePaid;
  engine::Event<const std::string&, const MediationAdInfo&> rewardedClicked;
  engine::Event<const std::string&, const MediationReward&, const MediationAdInfo&> rewardedReceivedReward;

  engine::Event<const std::string&, const MediationAdInfo&> bannerLoaded;
  engine::Event<const std::string&, const MediationAdInfo&> bannerRevenuePaid;
  engine::Event<const std::string&, const MediationAdInfo&> bannerClicked;
};

class IMediationSdk {
 public:
  virtual ~IMediationSdk() = default;

  virtual MediationEvents& events() = 0;

  // Initialisation completes some frames later; IsInitialized then turns true, once.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  // The configuration's country code (may be empty); meaningful once initialised.
  virtual std::string CountryCode() const = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual void LoadRewarded(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual bool IsRewardedReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::optional<std::string>& placement,
                                const std::optional<std::string>& customData) = 0;
  virtual void ShowRewarded(const std::string& adUnitId, const std::optional<std::string>& placement,
                            const std::optional<std::string>& customData) = 0;

  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, MediationRgba color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;

  virtual void ShowMediationDebugger() = 0;
};

}  // namespace Orvane::HyperCasual
