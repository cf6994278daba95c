// The look scripts' levels, played by the real executable: the bot wins each, and left alone no
// follower, fade or dance kills anyone.
#include <gtest/gtest.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "play_level.h"

namespace {

constexpr const char* kLookLevels[] = {"Levels/level_083", "Levels/level_084", "Levels/level_085", "Levels/level_086"};

}  // namespace

TEST(LookLevelsTest, AutoplayWinsEachLevelWithEveryScriptWired) {
  app_test::ExpectAutoplayWinsEach("look", {std::begin(kLookLevels), std::end(kLookLevels)},
                                   {"is not set", "points at", "Enemy component is not found.", "ボーンが見つかりません"});
}

TEST(LookLevelsTest, LeftAloneNobodyFalls) {
  // Sixteen seconds take the float there and back and the ghosts through their whole fade.
  for (const char* level : kLookLevels) {
    SCOPED_TRACE(level);
    const nlohmann::json entry = app_test::PlayLevel("look-idle", level, "--seconds 16");
    EXPECT_EQ(entry.value("result", ""), "unfinished") << entry.dump();
    EXPECT_EQ(entry.value("kills", -1), 0);
  }
}
