#include "game/player/player_view.h"

#include <gtest/gtest.h>

// The band is the banner's height on the services' canvas (1080 x 1920, matched half way).
TEST(PlayerView, TheBannerBandFollowsTheCanvasScale) {
  const PlayerView view;
  struct Case {
    int width, height;
    float band;
  };
  const Case cases[] = {
      {1080, 1920, 100.0f / 1920},                    // the reference: 100 of 1920
      {300, 900, 100 * std::sqrt(300.0f / 1080 * 900 / 1920) / 900},  // narrow: the canvas shrinks
      {1200, 900, 100 * std::sqrt(1200.0f / 1080 * 900 / 1920) / 900},  // landscape: a larger share
      {0, 900, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_NEAR(view.BannerBand(c.width, c.height), c.band, 1e-5f);
  }
}
