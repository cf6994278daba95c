// The motion scripts' levels, played by the real executable: the bot wins each; left alone the
// clock's hand kills the two enemies asleep on its face and nobody else, and the enemies jumping
// from holes land unhurt however often they jump.
#include <gtest/gtest.h>

#include "play_level.h"

TEST(MotionScriptLevelsTest, AutoplayWinsEachLevel) {
  app_test::ExpectAutoplayWinsEach("motion-scripts",
                                   {"Levels/level_077", "Levels/level_078", "Levels/level_079", "Levels/level_080"});
}

TEST(MotionScriptLevelsTest, LeftAloneOnlyWhatTheScriptsAreBuiltToKillDies) {
  app_test::ExpectLeftAloneKills(
      "motion-scripts",
      {
          {"Levels/level_077", 6, 2, "the clock's hand sweeps the two sleepers off its face; the others stand clear"},
          {"Levels/level_079", 6, 0, "the dodger, the rocker and the leaver only move"},
          {"Levels/level_080", 10, 0, "the jumpers land unhurt, jump after jump, and the circler laps on"},
      });
}
