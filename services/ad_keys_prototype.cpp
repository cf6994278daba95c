/*
 * Reads the game's keys from the build settings once, at construction, and hands them out from
 * members afterwards.
 */
#include "services/ad_keys_prototype.h"

#include "engine/core/debug.h"

namespace {

AdKeysPrototype::Key Read(const Orvane::HyperCasual::BuildConfig& config, const char* name) {
  std::string error;
  auto value = config.GetString(name, &error);
  if (!value) engine::Debug::LogError("AdKeysPrototype: " + error);
  return value;
}

}  // namespace

AdKeysPrototype::AdKeysPrototype(const Orvane::HyperCasual::BuildConfig& config)
    : maxSdkKey_(Read(config, kMaxSdkKey)),
      interstitial_(Read(config, kMaxInterstitialAdUnitId)),
      rewarded_(Read(config, kMaxRewardedAdUnitId)),
      banner_(Read(config, kMaxBannerAdUnitId)),
      adjustAppToken_(Read(config, kAdjustAppToken)) {}

AdKeysPrototype::Registration AdKeysPrototype::Register(Orvane::HyperCasual::BuildConfig config) {
  // The factory owns its copy of the settings, so the caller's may go away. Each call builds a new
  // object and reads, and logs, again.
  return RegisterDerived([config = std::move(config)] { return std::make_unique<AdKeysPrototype>(config); });
}
