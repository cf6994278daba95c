// The small kits' levels, played by the real executable: the bot wins each, and left alone each
// level's gimmick kills what it is built to kill.
#include <gtest/gtest.h>

#include "play_level.h"

TEST(SmallKitLevelsTest, AutoplayWinsEachLevel) {
  app_test::ExpectAutoplayWinsEach(
      "small-kits", {"Levels/level_053", "Levels/level_054", "Levels/level_055", "Levels/level_056", "Levels/level_057"});
}

TEST(SmallKitLevelsTest, LeftAloneTheGimmicksKillWhatTheyAreBuiltToKill) {
  app_test::ExpectLeftAloneKills(
      "small-kits",
      {
          {"Levels/level_053", 14, 4, "the moving hole swallows every enemy into the pit"},
          {"Levels/level_054", 8, 2, "the belt feeds its two riders to the mouth"},
          {"Levels/level_056", 9, 3, "the coconut falls on one enemy; the two on the deck fall when it lets go"},
      });
}
