// The cursor overlay and the frame sequence through the real executable: the self-playing demo
// level written frame by frame, with and without the hand cursor over its touches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "run_stretchy.h"

namespace {

namespace fs = std::filesystem;

// The GL driver keeps a few allocations to process exit; a sanitizer build must not count them.
constexpr const char* kOffscreen = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";

struct CursorRunTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("stretchy-test-cursor-" + std::to_string(getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "device.json") << R"({"screen": [270, 480]})";
  }
  void TearDown() override { fs::remove_all(dir); }

  app_test::CommandResult Frames(const std::string& name, const std::string& flags) {
    return app_test::RunStretchy("--level Levels/demo_001 --fps 30 --frames 12 --device " +
                                     (dir / "device.json").string() + " --data-dir " + (dir / name).string() +
                                     " --frame-sequence " + (dir / name / "frames").string() + " " + flags,
                                 kOffscreen);
  }
  // Pixels of the hand picture's skin colour in one frame.
  int HandPixels(const fs::path& png) {
    int w = 0, h = 0, channels = 0;
    unsigned char* p = stbi_load(png.c_str(), &w, &h, &channels, 3);
    if (!p) return -1;
    int n = 0;
    for (int i = 0; i < w * h; ++i)
      n += std::abs(p[i * 3] - 255) <= 4 && std::abs(p[i * 3 + 1] - 238) <= 4 && std::abs(p[i * 3 + 2] - 220) <= 4;
    stbi_image_free(p);
    return n;
  }
};

}  // namespace

TEST_F(CursorRunTest, TheDemoLevelsFrameSequenceShowsTheHandOverItsTouches) {
  const app_test::CommandResult with = Frames("with", "--cursor");
  ASSERT_EQ(with.exitCode, 0) << with.output;
  const app_test::CommandResult without = Frames("without", "");
  ASSERT_EQ(without.exitCode, 0) << without.output;
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir / "with" / "frames")) files += e.path().extension() == ".png";
  EXPECT_EQ(files, 12) << "one picture a frame";
  EXPECT_TRUE(fs::exists(dir / "with" / "frames" / "frame_00012.png"));
  // The demo presses from its first frame on; by the last the cursor has settled on the touch.
  EXPECT_GT(HandPixels(dir / "with" / "frames" / "frame_00012.png"), 1500) << "a hand of about 128 x 128 pixels";
  EXPECT_LT(HandPixels(dir / "without" / "frames" / "frame_00012.png"), 50) << "a stray shade of the scene at most";
}

TEST_F(CursorRunTest, AFrameSequenceNeedsTheRendererAndAnEnd) {
  const app_test::CommandResult headless = app_test::RunStretchy(
      "--headless --frames 5 --frame-sequence " + (dir / "f").string() + " --data-dir " + dir.string());
  EXPECT_EQ(headless.exitCode, 2) << headless.output;
  EXPECT_NE(headless.output.find("--frame-sequence needs the GL renderer"), std::string::npos) << headless.output;
  const app_test::CommandResult endless = app_test::RunStretchy(
      "--frame-sequence " + (dir / "f").string() + " --data-dir " + dir.string(), kOffscreen);
  EXPECT_EQ(endless.exitCode, 2) << endless.output;
  EXPECT_NE(endless.output.find("--frame-sequence needs --frames or --seconds"), std::string::npos) << endless.output;
}
