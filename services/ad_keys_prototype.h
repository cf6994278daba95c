// AdKeysPrototype: the game's keys. The mediation and attribution values are build settings read
// from config/build.json; the event tokens are empty and the purchase token is not given.
#pragma once

#include "services/ad_keys.h"
#include "services/build_config.h"

class AdKeysPrototype : public Orvane::HyperCasual::AdKeys {
 public:
  // Setting names in config/build.json.
  static constexpr const char* kMaxSdkKey = "max_sdk_key";
  static constexpr const char* kMaxInterstitialAdUnitId = "max_interstitial_ad_unit_id";
  static constexpr const char* kMaxRewardedAdUnitId = "max_rewarded_ad_unit_id";
  static constexpr const char* kMaxBannerAdUnitId = "max_banner_ad_unit_id";
  static constexpr const char* kAdjustAppToken = "adjust_app_token";

  // A missing setting is logged by name (never by value) and its key stays absent.
  explicit AdKeysPrototype(const Orvane::HyperCasual::BuildConfig& config);

  Key MaxSdkKey() const override { return maxSdkKey_; }
  Key MaxInterstitialAdUnitId() const override { return interstitial_; }
  Key MaxRewardedAdUnitId() const override { return rewarded_; }
  Key MaxBannerAdUnitId() const override { return banner_; }
  Key AdjustAppToken() const override { return adjustAppToken_; }
  Key AdjustEngagementEventToken() const override { return std::string(); }
  Key AdjustGenericEventToken() const override { return std::string(); }
  Key AdjustLevelEndEventToken() const override { return std::string(); }
  Key AdjustLevelLoopEventToken() const override { return std::string(); }
  Key AdjustLevelStartEventToken() const override { return std::string(); }
  Key AdjustSessionStartEventToken() const override { return std::string(); }

  // Registers the class for AdKeys::Instantiate with the given settings.
  [[nodiscard]] static Registration Register(Orvane::HyperCasual::BuildConfig config);

 private:
  Key maxSdkKey_, interstitial_, rewarded_, banner_, adjustAppToken_;
};
