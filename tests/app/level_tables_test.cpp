// Every level table, played by the real executable: the bot wins each level of it in order, and
// the gimmicks of its levels are all wired.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_stretchy.h"

namespace {

const std::filesystem::path kTables = std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets/LevelTables";

// Turns one table file into level paths in file order, so a line "level_001" becomes
// "Levels/level_001", the form the run report uses. Blank lines are dropped, and a file that can't
// be opened gives an empty list, which the size check in the test then rejects.
std::vector<std::string> Table(const std::string& name) {
  std::ifstream in(kTables / (name + ".txt"));
  std::vector<std::string> levels;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) levels.push_back("Levels/" + line);
  return levels;
}

}  // namespace

class LevelTablesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelTablesTest, AutoplayWinsTheWholeTableInOrder) {
  const std::vector<std::string> table = Table(GetParam());
  ASSERT_GE(table.size(), 7u);
  // The table name and process id keep the folders of tables tested side by side apart.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("stretchy-test-" + GetParam() + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // Reward levels and hand changes come between the table's levels; a level and what follows it
  // take about four seconds of game clock.
  const app_test::CommandResult r = app_test::RunStretchy(
      "--headless --development --autoplay --level-table " + GetParam() + " --ab LevelTable=" + GetParam() +
      " --levels " + std::to_string(3 * table.size()) + " --seconds " + std::to_string(12 * table.size()) +
      " --data-dir " + dir.string() + " --report " + (dir / "report.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(dir / "report.json");
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  std::filesystem::remove_all(dir);
  // Reward levels and hand changes are dropped here so that played[i] lines up with table[i].
  std::vector<nlohmann::json> played;
  for (const auto& level : report["levels"])
    if (level["path"].get<std::string>().starts_with("Levels/") && level["result"] != "hand_change") played.push_back(level);
  ASSERT_GE(played.size(), table.size()) << report.dump();
  // The run may go past the table's end, since a table of 7 asks for up to 21 levels in 84
  // seconds, so just the first table.size() entries are compared.
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(played[i].dump());
    EXPECT_EQ(played[i]["path"], table[i]);
    EXPECT_EQ(played[i]["result"], "completed") << "won at the first try";
  }
  EXPECT_EQ(r.output.find("is not set"), std::string::npos) << "every gimmick is wired";
  EXPECT_EQ(r.output.find("which has no"), std::string::npos) << "every reference names the right kind";
  EXPECT_EQ(r.output.find("[exception]"), std::string::npos) << r.output;
}

// Sorted because a directory iterator promises no order, while the test order should stay the same
// between machines.
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(kTables))
    if (file.path().extension() == ".txt") names.push_back(file.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The file stem becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryTable, LevelTablesTest, ::testing::ValuesIn(TableNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
