// Settings of the local SDK stand-ins, read from the file given with --sdk (docs/sdk.md lists
// every key with its default).
//
// The file is one JSON object with a section per SDK. Unknown keys and wrongly typed values are
// usage errors that name the key, so a typo never silently falls back to a default. A new key is
// one line in the section's reader (sdk_settings.cpp) and one row in docs/sdk.md.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/sdk/adjust_sdk.h"
#include "services/sdk/firebase_sdk.h"

namespace Orvane::HyperCasual {

struct AnalyticsSdkSettings {
  // Game-clock seconds from the start of the dependency check to its completion.
  double dependencyCheckDelaySeconds = 0.5;
  FirebaseDependencyStatus dependencyStatus = FirebaseDependencyStatus::Available;
};

struct AttributionSdkSettings {
  // Frames after a device-id request in which the answer arrives (at least 1).
  int deviceIdDelayFrames = 1;
  // Game-clock seconds from the SDK start to the attribution callback.
  double attributionDelaySeconds = 2.0;
  // The attribution reported; none is reported when absent.
  std::optional<AdjustAttribution> attribution;
};

struct MediationSdkSettings {
  // Game-clock seconds from Initialize to the SDK reporting initialised.
  double initDelaySeconds = 1.0;
  std::string countryCode = "US";
  // Chance that an interstitial or banner load fills, that a rewarded load fills, and game-clock
  // seconds a load takes (fill or no fill).
  double fillRate = 0.9;
  double rewardedFillRate = 0.9;
  double loadSeconds = 1.5;
  // Game-clock seconds a full-screen ad stays up before it closes (headless) or offers its close
  // control (window).
  double interstitialSeconds = 3.0;
  double rewardedSeconds = 5.0;
  // Chance that a show fails to display, and that a shown ad never reports closing.
  double displayFailRate = 0.02;
  double stuckRate = 0;
  // A rewarded ad watched to its end grants the reward.
  bool grantReward = true;
  // Chance that the player clicks a shown full-screen ad, and a banner between its refreshes.
  double clickRate = 0.05;
  // USD per shown ad; the banner earns per refresh.
  double interstitialRevenue = 0.012;
  double rewardedRevenue = 0.025;
  double bannerRevenue = 0.0004;
  double bannerRefreshSeconds = 30.0;
  std::string networkName = "LocalNetwork";
  // Seeds the fill, failure and click draws, so a run repeats.
  int seed = 1;
};

struct StoreReviewSdkSettings {
  // Game-clock seconds each of the request and the launch takes.
  double delaySeconds = 0.5;
  // Reported by the request (requestErrorCode) or the launch (launchErrorCode); 0 is none.
  int requestErrorCode = 0;
  int launchErrorCode = 0;
};

struct SdkSettings {
  AnalyticsSdkSettings analytics;
  AttributionSdkSettings attribution;
  MediationSdkSettings mediation;
  StoreReviewSdkSettings storeReview;
};

// Reads settings text; on failure returns one line naming `source`, the key and the problem, and
// leaves `out` as it was.
std::string ParseSdkSettings(std::string_view text, std::string_view source, SdkSettings& out);
// The same for a file; a missing or unreadable file is an error naming it.
std::string LoadSdkSettings(const std::filesystem::path& file, SdkSettings& out);

}  // namespace Orvane::HyperCasual
