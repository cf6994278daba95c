// The hand windows end to end: the real executable, headless, with the Skin test set.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
// The engine keeps its decoder private; the test reads the pictures with its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <string>
#include <vector>

#include "run_stretchy.h"
#include "saved_progress.h"

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
  std::vector<nlohmann::json> levels;  // the report's levels
  std::string log;                      // the player log
};

class HandWindowsRunTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("stretchy-test-hands-" + std::to_string(getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());

  HandWindowsRunTest() { std::filesystem::remove_all(dir); }
  ~HandWindowsRunTest() override { std::filesystem::remove_all(dir); }

  // A headless run on the first level table, whose levels the hand offers were counted on.
  RunResult Stretchy(const std::string& args) {
    RunResult r;
    const app_test::CommandResult run = app_test::RunStretchy("--headless --ab LevelTable=LevelTable_A --data-dir " + (dir / "data").string() +
                                                              " --report " + (dir / "report.json").string() + " " + args);
    r.exitCode = run.exitCode;
    r.output = run.output;
    std::ifstream report(dir / "report.json");
    if (report) r.levels = nlohmann::json::parse(report)["levels"].get<std::vector<nlohmann::json>>();
    std::ifstream log(dir / "data" / "logs" / "player.jsonl");
    r.log.assign(std::istreambuf_iterator<char>(log), {});
    return r;
  }

  // The progress the run saved, read as the game reads it.
  bool Saved(UserData& out) const {
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / UserData::_fileName));
    return app_test::ReadSavedProgress(dir / "data", out);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name) << text;
  }

  // "index path result hand" per level.
  static std::vector<std::string> Lines(const RunResult& r) {
    std::vector<std::string> out;
    for (const auto& l : r.levels)
      out.push_back(std::to_string(l["index"].get<int>()) + " " + l["path"].get<std::string>() + " " +
                    l["result"].get<std::string>() + " " + l["hand"].get<std::string>());
    return out;
  }
};

TEST_F(HandWindowsRunTest, AutoplayTakesTheFreeHandWearsItAndLaterSwitchesBack) {
  // Table 1 offers HandToy free after the first level and HandCat free after the fourth; the bot
  // switches hands through the select-hand window on level index 3.
  const RunResult r = Stretchy("--autoplay --ab Skin=1 --levels 7");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> expected = {
      "0 Levels/level_001 completed HandPunch",
      "1 RewardLevels/RewardLevel retry HandToy",
      "1 Levels/level_002 completed HandToy",
      "2 Levels/level_003 completed HandToy",
      "3 Levels/level_004 hand_change HandToy",
      "3 Levels/level_004 completed HandPunch",
      "4 RewardLevels/RewardLevel retry HandCat",
  };
  const std::vector<std::string> got = Lines(r);
  ASSERT_GE(got.size(), expected.size()) << r.output;
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + expected.size()), expected);
  for (const auto& l : r.levels) {
    if (l["path"] == "RewardLevels/RewardLevel") {
      EXPECT_GT(l["frames"].get<int>(), 30) << "the showroom's entry counts the frames its window was up";
    }
  }
  EXPECT_NE(r.output.find("autoplay: 8 levels played (4 won, 0 failed, 2 reward levels, 1 hand changes)"),
            std::string::npos)
      << "the summary counts as the report does\n"
      << r.output;
  EXPECT_NE(r.log.find("[UiRewardHandWindow.CoOpen] HandToy False"), std::string::npos);
  EXPECT_NE(r.log.find("[UiRewardHandWindow.CoOpen] HandCat False"), std::string::npos);

  UserData saved;
  ASSERT_TRUE(Saved(saved));
  EXPECT_EQ(saved.handNames, (std::vector<std::string>{"HandPunch", "HandToy", "HandCat"}));
  EXPECT_EQ(saved.handName, "HandCat");
  EXPECT_TRUE(saved.skippedHandNames.empty());
}

TEST_F(HandWindowsRunTest, ScriptedTapsChangeTheHandAndFreezeGameTimeWhileOpen) {
  // Table 6 starts players with two hands.
  WriteFile("taps.json", R"([
    {"time": 1.0, "tap": "SelectHandButton"},
    {"time": 2.0, "tap": "HandItem_HandToy"},
    {"time": 3.0, "tap": "SelectHandButton"},
    {"time": 3.5, "tap": "SelectHandCloseButton"}
  ])");
  const RunResult r = Stretchy("--ab Skin=6 --seconds 5 --input " + (dir / "taps.json").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_EQ(Lines(r), (std::vector<std::string>{"0 Levels/level_001 hand_change HandPunch",
                                                "0 Levels/level_001 unfinished HandToy"}));
  // The first level ran 1 s of game time in 2 s of frames: the window froze it.
  EXPECT_NEAR(r.levels[0]["seconds"].get<double>(), 1.0, 0.05);
  EXPECT_EQ(r.levels[0]["frames"].get<int>(), 120);
  // Closing the window changed nothing: the level went on (3 s of frames, 2.5 s of game time).
  EXPECT_NEAR(r.levels[1]["seconds"].get<double>(), 2.5, 0.05);
  EXPECT_EQ(r.log.find("tap: no active UI object"), std::string::npos) << r.log;
}

TEST_F(HandWindowsRunTest, PictureToolRendersEveryHandOnAClearBackground) {
  const app_test::CommandResult run =
      // The GL driver keeps a few allocations to process exit; a sanitizer build must not count them.
      app_test::RunStretchy("--hand-pictures " + (dir / "pictures").string(),
                            "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(STRETCHY_SOURCE_DIR "/assets/Hands")) {
    if (entry.path().extension() != ".prefab") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load((dir / "pictures" / (name + ".png")).c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    int opaque = 0;
    for (int i = 0; i < w * h; ++i) opaque += pixels[i * 4 + 3] == 255;
    EXPECT_EQ(pixels[3], 0) << "a corner is background";
    EXPECT_GT(opaque, w * h / 10) << "the fist fills a good part of the picture";
    stbi_image_free(pixels);
    ++pictures;
  }
  EXPECT_EQ(pictures, 11);
}

}  // namespace
