/*
 * Binds the settings' fields to the names used for them in the settings record.
 */
#include "services/resolution_settings.h"

#include "engine/core/type_builder.h"

namespace Orvane::HyperCasual {

// The strings repeat the members' exact spelling, "Casceded" included, and existing records are
// matched by them, so a renamed string needs the same change in the stored settings.
void ResolutionSettings::Reflect(engine::TypeBuilder<ResolutionSettings>& t) {
  t.Field("urpAssets", &ResolutionSettings::urpAssets)
      .Field("defaultUrpDpi", &ResolutionSettings::defaultUrpDpi)
      .Field("highFpsRatioThreshold", &ResolutionSettings::highFpsRatioThreshold)
      .Field("lowFpsRatioThreshold", &ResolutionSettings::lowFpsRatioThreshold)
      .Field("resolutionPremium", &ResolutionSettings::resolutionPremium)
      .Field("shadowDistanceCasceded", &ResolutionSettings::shadowDistanceCasceded)
      .Field("shadowDistanceNonCasceded", &ResolutionSettings::shadowDistanceNonCasceded)
      .Field("minVmin", &ResolutionSettings::minVmin)
      .Field("shadowCascadeEnabled", &ResolutionSettings::shadowCascadeEnabled);
}

}  // namespace Orvane::HyperCasual
