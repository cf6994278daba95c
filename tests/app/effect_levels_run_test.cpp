// The face, window, ice and cold-store levels, played by the real executable: the bot wins each with every
// effect wired, and each sits at the end of the main table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "run_stretchy.h"

TEST(EffectLevelsRunTest, AutoplayWinsEachEffectLevelWithNothingMiswired) {
  const struct {
    const char* level;
    int kills;
  } cases[] = {{"Levels/level_073", 3}, {"Levels/level_074", 3}, {"Levels/level_075", 3}, {"Levels/level_076", 2}};
  for (const auto& [level, kills] : cases) {
    SCOPED_TRACE(level);
    // Dropping the seven characters of "Levels/" leaves "level_073" and the like; with the slash
    // kept, the name would turn into a nested folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("stretchy-test-effects-" + std::string(level).substr(7) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const app_test::CommandResult r =
        app_test::RunStretchy(std::string("--headless --level ") + level + " --autoplay --levels 1 --seconds 60 --data-dir " +
                              dir.string() + " --report " + (dir / "report.json").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dir / "report.json");
    const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    // The report is already in memory, so the folder can go before the checks that may end the
    // test early.
    std::filesystem::remove_all(dir);
    // An unparsed report has no "levels" either, so this also guards the indexing below.
    ASSERT_TRUE(report.contains("levels") && !report["levels"].empty()) << r.output;
    EXPECT_EQ(report["levels"][0].value("result", ""), "completed") << report.dump();
    EXPECT_EQ(report["levels"][0].value("kills", 0), kills);
    // These are looked for as well as the exit code, since a run can complete its level and still
    // print such messages.
    for (const char* problem : {"is not set", "which has no"})
      EXPECT_EQ(r.output.find(problem), std::string::npos) << problem << "\n" << r.output;
  }
}

TEST(EffectLevelsRunTest, TheMainTableEndsWithTheEffectLevels) {
  std::ifstream in(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets/LevelTables/LevelTable_A.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string table = text.str();
  // The line breaks make the match cover whole lines, in this order with nothing between them.
  const auto at = table.find("level_073\nlevel_074\nlevel_075\nlevel_076\n");
  ASSERT_NE(at, std::string::npos) << table;
  // If level_034 were absent, find would return npos, the largest value, and this check would fail
  // too.
  EXPECT_LT(table.find("level_034\n"), at);
}
