// Quality presets: the render-pipeline settings a quality controller chooses between.
// A ".quality" file is JSON: {"shadowMapResolution": 2048, "msaaSampleCount": 1,
// "shadowCascadeCount": 1, "shadowDistance": 64, "renderScale": 1, "shadowUpdateInterval": 1},
// every key optional.
#pragma once

#include "engine/core/asset.h"

namespace engine {

class QualityPreset : public Asset {
 public:
  explicit QualityPreset(int shadowMapResolution = 2048) : shadowMapResolution_(shadowMapResolution) {}

  // Pixels of the main light's shadow map; fixed when the preset is made.
  int shadowMapResolution() const { return shadowMapResolution_; }

  // 1, 2 or 4 (others draw as 1).
  int msaaSampleCount = 1;
  int shadowCascadeCount = 1;
  float shadowDistance = 64;
  // Factor on the render resolution (clamped to [0.1, 2] when drawing).
  float renderScale = 1;
  // Frames between redraws of the shadow map (1: every frame). On a software rasteriser the map's
  // pass costs about a third of a cheap frame; the lowest preset redraws it every other frame,
  // and in between a moving shadow lags its caster by that frame.
  int shadowUpdateInterval = 1;

 private:
  int shadowMapResolution_;
};

}  // namespace engine
