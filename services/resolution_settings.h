// Settings of the render-quality scaling; the system service keeps them and applies the saved
// quality at start-up.
#pragma once

#include "engine/core/reflection.h"

namespace Orvane::HyperCasual {

struct ResolutionSettings {
  float defaultUrpDpi = 250;
  float highFpsRatioThreshold = 0.9f;
  float lowFpsRatioThreshold = 0.4f;
  float resolutionPremium = 2;
  float shadowDistanceCasceded = 256;
  float shadowDistanceNonCasceded = 64;
  int minVmin = 480;
  bool shadowCascadeEnabled = false;

  float GetShadowDistance(bool cascaded) const { return cascaded ? shadowDistanceCasceded : shadowDistanceNonCasceded; }

  static void Reflect(engine::TypeBuilder<ResolutionSettings>& t) {
    t.Field("defaultUrpDpi", &ResolutionSettings::defaultUrpDpi)
        .Field("highFpsRatioThreshold", &ResolutionSettings::highFpsRatioThreshold)
        .Field("lowFpsRatioThreshold", &ResolutionSettings::lowFpsRatioThreshold)
        .Field("resolutionPremium", &ResolutionSettings::resolutionPremium)
        .Field("shadowDistanceCasceded", &ResolutionSettings::shadowDistanceCasceded)
        .Field("shadowDistanceNonCasceded", &ResolutionSettings::shadowDistanceNonCasceded)
        .Field("minVmin", &ResolutionSettings::minVmin)
        .Field("shadowCascadeEnabled", &ResolutionSettings::shadowCascadeEnabled);
  }
};

}  // namespace Orvane::HyperCasual
