/*
 * Recomputes the camera's width fit and bottom band in every late update, so a resized screen
 * takes effect without a separate event. Nothing happens when the object has no camera.
 */
#include "game/player/player_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/render/camera.h"

void PlayerView::Reflect(engine::TypeBuilder<PlayerView>& t) {
  t.Field("widthOfAspect", &PlayerView::widthOfAspect)
      .Field("bannerHeight", &PlayerView::bannerHeight)
      .Field("bannerReferenceResolution", &PlayerView::bannerReferenceResolution)
      .Field("bannerMatch", &PlayerView::bannerMatch);
}

float PlayerView::BannerBand(int pixelWidth, int pixelHeight) const {
  if (pixelWidth <= 0 || pixelHeight <= 0 || bannerReferenceResolution.x <= 0 || bannerReferenceResolution.y <= 0)
    return 0;
  // The canvas scaler's rule: a weighted geometric mean of the two ratios.
  const float match = std::clamp(bannerMatch, 0.0f, 1.0f);
  const float scale = std::pow(pixelWidth / bannerReferenceResolution.x, 1 - match) *
                      std::pow(pixelHeight / bannerReferenceResolution.y, match);
  // With the default fields, 1080 x 1920 gives a scale of 1 and a band of 100 / 1920, about 0.052.
  // The clamp holds the band to half the screen at most, however tall the banner.
  return std::clamp(bannerHeight * scale / pixelHeight, 0.0f, 0.5f);
}

void PlayerView::LateUpdate() {
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  camera->fitWidthAspect = widthOfAspect;
  camera->bottomBand = BannerBand(camera->pixelWidth(), camera->pixelHeight());
}
