// PlayerView: lays out the main camera's view for the screen it is on. A screen narrower than
// `widthOfAspect` keeps that aspect's width (the resting fist at the side stays in view), and the
// band a bottom banner takes is left out of the view, so nothing the player needs sits under it.
//
// The band's height is the banner's, `bannerHeight` units of a canvas scaled with the screen from
// `bannerReferenceResolution`, matching width and height by `bannerMatch` (the services' canvas).
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

class PlayerView : public engine::Component {
 public:
  float widthOfAspect = 9.0f / 16;
  float bannerHeight = 100;
  engine::Vector2 bannerReferenceResolution{1080, 1920};
  float bannerMatch = 0.5f;

  // The band's fraction of a screen of that many pixels.
  float BannerBand(int pixelWidth, int pixelHeight) const;

  static void Reflect(engine::TypeBuilder<PlayerView>& t);

 protected:
  void LateUpdate() override;
};
