// The chain-reaction levels, played by the real executable: the bot wins each, and left alone each
// level's chain does what a player would see it do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "play_level.h"

// Plays levels 022 to 026 through the helpers of play_level.h, then reads the shipped table as
// plain text. Winning, unattended kills and table order are tested apart from each other.
// level_024 is in the winning list only, so nothing is expected of it when left alone.
TEST(ReactionLevelsTest, AutoplayWinsEachChainReactionLevel) {
  app_test::ExpectAutoplayWinsEach(
      "reactions", {"Levels/level_022", "Levels/level_023", "Levels/level_024", "Levels/level_025", "Levels/level_026"});
}

TEST(ReactionLevelsTest, LeftAloneTheChainsKillWhatTheyAreBuiltToKill) {
  app_test::ExpectLeftAloneKills(
      "reactions", {
                       {"Levels/level_022", 6, 0, "the gates open and an enemy steps out; nobody is hurt"},
                       {"Levels/level_023", 6, 3, "each barrel blows the enemy beside it"},
                       {"Levels/level_025", 6, 1, "the boulder falls on the enemy under it"},
                       {"Levels/level_026", 6, 1, "the core burns out and takes its last centre enemy with it"},
                   });
}

TEST(ReactionLevelsTest, TheMainTablePlaysTheChainLevelsInOrderAfterTheEarlierOnes) {
  std::ifstream in(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets/LevelTables/LevelTable_A.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string table = text.str();
  // The names must be adjacent, so a level slipped in between them fails the test.
  const auto at = table.find("level_022\nlevel_023\nlevel_024\nlevel_025\nlevel_026\n");
  ASSERT_NE(at, std::string::npos) << table;
  // A missing level_016 fails too: find then gives npos, the largest size_t, never below `at`.
  EXPECT_LT(table.find("level_016\n"), at);
}
