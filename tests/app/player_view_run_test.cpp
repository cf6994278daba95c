// The player's view on screens from 9:21 to 4:3: the resting fist is on screen and above the
// banner's band, read from the real renderer's pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "run_stretchy.h"

TEST(PlayerViewRunTest, TheRestingFistShowsAboveTheBannerAtEveryAspect) {
  const auto dir = std::filesystem::temp_directory_path() / ("stretchy-test-view-" + std::to_string(getpid()));
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{390, 910}, Case{300, 900}, Case{540, 960}, Case{1200, 900}}) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "device.json") << "{\"screen\": [" << c.width << ", " << c.height << "]}";
    const auto shot = dir / "shot.png";
    const auto r = app_test::RunStretchy("--frames 30 --data-dir " + (dir / "data").string() + " --device " +
                                             (dir / "device.json").string() + " --screenshot 30:" + shot.string(),
                                         "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    // The fist's skin (the default hand) in the lower half, above the band (at most a tenth).
    int skin = 0;
    for (int y = h / 2; y < h - h / 10; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
        skin += p[0] > 200 && p[1] > 170 && p[1] < 235 && p[2] > 120 && p[2] < 200 && p[0] > p[2] + 40;
      }
    stbi_image_free(pixels);
    EXPECT_GT(skin, w * h / 400) << "the fist is in view above the band";
  }
  std::filesystem::remove_all(dir);
}
