// The small kits' levels, played by the real executable: the bot wins each, and left alone each
// level's gimmick kills what it is built to kill.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "play_level.h"

namespace {

nlohmann::json PlaySmallKitLevel(const std::string& level, const std::string& flags) {
  return app_test::PlayLevel("small-kits", level, flags);
}

}  // namespace

TEST(SmallKitLevelsTest, AutoplayWinsEachLevel) {
  app_test::ExpectAutoplayWinsEach(
      "small-kits", {"Levels/level_053", "Levels/level_054", "Levels/level_055", "Levels/level_056", "Levels/level_057"});
}

TEST(SmallKitLevelsTest, LeftAloneTheGimmicksKillWhatTheyAreBuiltToKill) {
  struct Case {
    const char* level;
    float seconds;
    int kills;
    const char* why;
  } cases[] = {
      {"Levels/level_053", 14, 4, "the moving hole swallows every enemy into the pit"},
      {"Levels/level_054", 8, 2, "the belt feeds its two riders to the mouth"},
      {"Levels/level_056", 9, 3, "the coconut falls on one enemy; the two on the deck fall when it lets go"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const nlohmann::json entry = PlaySmallKitLevel(c.level, "--seconds " + std::to_string(c.seconds));
    EXPECT_EQ(entry.value("kills", -1), c.kills) << c.why << "\n" << entry.dump();
  }
}
