// The swinging-chain level, played by the real executable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/serialize.h"
#include "run_stretchy.h"

namespace {

constexpr const char* kLevel = "Levels/level_016";

// Appends to `output` rather than replacing it, and hands the exit code back for the caller to
// judge.
int Run(const std::string& args, std::string& output) {
  app_test::CommandResult r = app_test::RunStretchy(args);
  output += r.output;
  return r.exitCode;
}

// Runs headless on the level and returns the report.
nlohmann::json PlayLevel(const std::string& name, const std::string& flags) {
  const auto dir = std::filesystem::temp_directory_path() / ("stretchy-test-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::string output;
  const int code = Run("--headless --level " + std::string(kLevel) + " " + flags + " --data-dir " + dir.string() +
                           " --report " + (dir / "report.json").string(),
                       output);
  // An ASSERT can't be used in a function that returns a value, so a failed run still goes on to
  // read the report.
  EXPECT_EQ(code, 0) << output;
  std::ifstream in(dir / "report.json");
  // With exceptions off, a missing or broken report becomes a discarded value; contains("levels")
  // is then false, and the callers' first assertion stops the test.
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  std::filesystem::remove_all(dir);
  return report;
}

}  // namespace

TEST(PendulumLevelTest, AutoplayWinsTheSwingingChainsByPunching) {
  const nlohmann::json report = PlayLevel("pendulum-autoplay", "--autoplay --levels 1 --seconds 120");
  ASSERT_TRUE(report.contains("levels")) << report.dump();
  const auto& level = report["levels"][0];
  SCOPED_TRACE(level.dump());
  EXPECT_EQ(level["path"], kLevel);
  EXPECT_EQ(level["result"], "completed");
  EXPECT_EQ(level["kills"], 3) << "every enemy on the chains";
  EXPECT_LT(level["seconds"].get<double>(), 45.0);
  // The data folder was emptied before the run, so the count of 1 can come only from this win.
  EXPECT_EQ(report["totals"]["level"], 1) << "the win was saved";
}

TEST(PendulumLevelTest, NobodyFallsOffTheChainsUntouched) {
  // Without a punch the swing goes on and every enemy stays alive, so the win above is the bot's.
  const nlohmann::json report = PlayLevel("pendulum-idle", "--seconds 5");
  ASSERT_TRUE(report.contains("levels")) << report.dump();
  // A single entry means the level neither ended nor restarted during the five seconds.
  ASSERT_EQ(report["levels"].size(), 1u);
  EXPECT_EQ(report["levels"][0]["result"], "unfinished");
  EXPECT_EQ(report["totals"]["kills"], 0);
}

TEST(PendulumLevelTest, TheMainTablePlaysTheChainLevelAfterTheFirstSix) {
  std::ifstream in(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets/LevelTables/LevelTable_A.txt");
  std::stringstream text;
  text << in.rdbuf();
  // The newlines on both sides make this match a whole line. As the check below pins the first six
  // lines to other levels, the match must lie after them.
  EXPECT_NE(text.str().find("\nlevel_016\n"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("level_001\nlevel_002\nlevel_003\nlevel_004\nlevel_005\nlevel_006\n"), 0u)
      << "the first six levels stay where they are";
}
