// The gimmick levels, played by the real executable: the bot wins each, and untouched each one's
// gimmicks leave every enemy standing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_stretchy.h"

namespace {

namespace fs = std::filesystem;

struct Played {
  nlohmann::json report;
  std::vector<std::string> messages;  // the plain log lines, in order
};

Played PlayGimmickLevel(const std::string& level, const std::string& flags) {
  const auto dir = fs::temp_directory_path() / ("stretchy-test-gimmick-" + level + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const app_test::CommandResult r = app_test::RunStretchy("--headless --level Levels/" + level + " " + flags +
                                                         " --data-dir " + dir.string() + " --report " +
                                                         (dir / "report.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  Played played;
  // No gimmick reported a problem with its settings.
  std::ifstream log(dir / "logs/player.jsonl");
  for (std::string line; std::getline(log, line);) {
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    EXPECT_NE(entry.value("type", ""), "error") << line;
    if (entry.value("type", "") == "log") played.messages.push_back(entry.value("message", ""));
  }
  std::ifstream in(dir / "report.json");
  played.report = nlohmann::json::parse(in, nullptr, false);
  fs::remove_all(dir);
  return played;
}

struct GimmickLevel {
  const char* name;
  int enemies;
  std::vector<std::pair<std::string, int>> tells;  // lines its tweens write to the log as the bot plays, how often
};
// Doors and gates opening on deaths, platforms dropping, enemies on eased and looping paths (three
// laps set off, two handlers stopped by their enemies' deaths: one entry and two), flying and rising
// enemies, a shield the fist knocks out of its slide and shaking guards; then a car that laps its
// causeway until a button opens the trapdoor under it, skydivers falling for ever, a tic-tac-toe
// line whose win blows up the barrels, and a barricade that slides away on its third punch.
const std::vector<GimmickLevel> kGimmickLevels = {{"level_017", 3, {}},
                                                   {"level_018", 3, {}},
                                                   {"level_019", 5, {{"SetPath", 3}, {"DoKilledBehavior", 3}}},
                                                   {"level_020", 3, {}},
                                                   {"level_021", 3, {{"TweenKilled", 1}}},
                                                   {"level_030", 3, {}},
                                                   {"level_031", 3, {}},
                                                   {"level_032", 2, {}},
                                                   {"level_091", 2, {}}};

}  // namespace

TEST(GimmickLevelsTest, AutoplayWinsEachOfThem) {
  for (const GimmickLevel& l : kGimmickLevels) {
    SCOPED_TRACE(l.name);
    const Played played = PlayGimmickLevel(l.name, "--autoplay --levels 1 --seconds 120");
    const nlohmann::json& report = played.report;
    ASSERT_TRUE(report.contains("levels")) << report.dump();
    const auto& level = report["levels"][0];
    EXPECT_EQ(level["result"], "completed") << level.dump();
    EXPECT_EQ(level["kills"], l.enemies);
    EXPECT_LT(level["seconds"].get<double>(), 60.0);
    for (const auto& [line, times] : l.tells)
      EXPECT_EQ(std::count(played.messages.begin(), played.messages.end(), line), times) << line;
  }
}

TEST(GimmickLevelsTest, NoGimmickKillsAnEnemyByItself) {
  for (const GimmickLevel& l : kGimmickLevels) {
    SCOPED_TRACE(l.name);
    const nlohmann::json report = PlayGimmickLevel(l.name, "--seconds 8").report;
    ASSERT_TRUE(report.contains("levels")) << report.dump();
    EXPECT_EQ(report["levels"][0]["result"], "unfinished");
    EXPECT_EQ(report["totals"]["kills"], 0);
  }
}

TEST(GimmickLevelsTest, TheMainTablePlaysThemRightAfterTheFirstLevels) {
  std::ifstream in(fs::path(STRETCHY_SOURCE_DIR) / "assets/LevelTables/LevelTable_A.txt");
  std::stringstream text;
  text << in.rdbuf();
  // Right after the first levels, before the chain reactions.
  EXPECT_NE(text.str().find("level_016\nlevel_017\nlevel_018\nlevel_019\nlevel_020\nlevel_021\nlevel_022\n"), std::string::npos) << text.str();
}
