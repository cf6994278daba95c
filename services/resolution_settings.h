// Settings of the render-quality scaling; the system service keeps them and applies the saved
// quality at start-up. The app fills them from "Settings/Quality/ResolutionSettings".
#pragma once

#include <memory>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/render/quality.h"

namespace Orvane::HyperCasual {

// Where the app's settings live (a JSON record of the fields below).
inline constexpr const char* kResolutionSettingsPath = "Settings/Quality/ResolutionSettings";

struct ResolutionSettings {
  // The quality presets to choose from by shadow-map resolution (content: resource paths).
  std::vector<std::shared_ptr<engine::QualityPreset>> urpAssets;
  float defaultUrpDpi = 250;
  float highFpsRatioThreshold = 0.9f;
  float lowFpsRatioThreshold = 0.4f;
  float resolutionPremium = 2;
  float shadowDistanceCasceded = 256;
  float shadowDistanceNonCasceded = 64;
  int minVmin = 480;
  bool shadowCascadeEnabled = false;

  float GetShadowDistance(bool cascaded) const { return cascaded ? shadowDistanceCasceded : shadowDistanceNonCasceded; }

  static void Reflect(engine::TypeBuilder<ResolutionSettings>& t);
};

}  // namespace Orvane::HyperCasual
