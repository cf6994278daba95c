// The chain-reaction levels, played by the real executable: the bot wins each, and left alone each
// level's chain does what a player would see it do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "play_level.h"

namespace {

nlohmann::json PlayReactionLevel(const std::string& level, const std::string& flags) {
  return app_test::PlayLevel("reactions", level, flags);
}

}  // namespace

TEST(ReactionLevelsTest, AutoplayWinsEachChainReactionLevel) {
  app_test::ExpectAutoplayWinsEach(
      "reactions", {"Levels/level_022", "Levels/level_023", "Levels/level_024", "Levels/level_025", "Levels/level_026"});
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
