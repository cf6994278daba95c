// The chain-reaction levels, played by the real executable: the bot wins each, and left alone each
// level's chain does what a player would see it do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "run_stretchy.h"

namespace {

// Runs headless on one level and returns its entry of the report.
nlohmann::json PlayReactionLevel(const std::string& level, const std::string& flags) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("stretchy-test-reactions-" + level.substr(level.find('/') + 1) + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const app_test::CommandResult r = app_test::RunStretchy("--headless --level " + level + " " + flags + " --data-dir " +
                                                          dir.string() + " --report " + (dir / "report.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(dir / "report.json");
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  std::filesystem::remove_all(dir);
  if (!report.contains("levels") || report["levels"].empty()) return {{"output", r.output}};
  nlohmann::json entry = report["levels"][0];
  entry["output"] = r.output;
  return entry;
}

}  // namespace

TEST(ReactionLevelsTest, AutoplayWinsEachChainReactionLevel) {
  for (const char* level :
       {"Levels/level_022", "Levels/level_023", "Levels/level_024", "Levels/level_025", "Levels/level_026"}) {
    SCOPED_TRACE(level);
    const nlohmann::json entry = PlayReactionLevel(level, "--autoplay --levels 1 --seconds 90");
    EXPECT_EQ(entry.value("result", ""), "completed") << entry.dump();
    EXPECT_EQ(entry["output"].get<std::string>().find("is not set"), std::string::npos) << "every gimmick is wired";
  }
}

TEST(ReactionLevelsTest, LeftAloneTheChainsKillWhatTheyAreBuiltToKill) {
  struct Case {
    const char* level;
    int kills;  // in six seconds without a punch
    const char* why;
  } cases[] = {
      {"Levels/level_022", 0, "the gates open and an enemy steps out; nobody is hurt"},
      {"Levels/level_023", 3, "each barrel blows the enemy beside it"},
      {"Levels/level_025", 1, "the boulder falls on the enemy under it"},
      {"Levels/level_026", 1, "the core burns out and takes its last centre enemy with it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const nlohmann::json entry = PlayReactionLevel(c.level, "--seconds 6");
    EXPECT_EQ(entry.value("kills", -1), c.kills) << c.why << "\n" << entry.dump();
  }
}

TEST(ReactionLevelsTest, TheMainTablePlaysTheChainLevelsInOrderAfterTheEarlierOnes) {
  std::ifstream in(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets/LevelTables/LevelTable_A.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string table = text.str();
  const auto at = table.find("level_022\nlevel_023\nlevel_024\nlevel_025\nlevel_026\n");
  ASSERT_NE(at, std::string::npos) << table;
  EXPECT_LT(table.find("level_016\n"), at);
}
