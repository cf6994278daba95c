// The designer's loop through the real executable: a headless autoplay run with --watch, whose
// level file gains an enemy while it runs and is then cut off half-written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "run_stretchy.h"

namespace {

namespace fs = std::filesystem;

// level_015 with its first `enemies` enemies, the player and the ground only.
std::string Level(int enemies) {
  std::ifstream in(fs::path(STRETCHY_SOURCE_DIR) / "assets/Levels/level_015.prefab");
  nlohmann::json level = nlohmann::json::parse(in);
  level["name"] = "watch_me";
  auto& group = level["children"][1]["children"];
  group.erase(group.begin() + enemies, group.end());
  level["children"].erase(level["children"].begin() + 3, level["children"].end());
  return level.dump(2);
}

}  // namespace

TEST(LevelWatchRunTest, ASavedLevelPlaysAtOnceAndABrokenOneLeavesTheLastGoodOnePlaying) {
  const fs::path dir = fs::temp_directory_path() / ("stretchy-test-watch-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(STRETCHY_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
  const fs::path file = dir / "assets/Levels/watch_me.prefab";
  std::ofstream(file) << Level(1);
  std::ofstream(dir / "two.prefab") << Level(2);

  // The game plays on its own clock while the shell edits the file: a saved version (a rename, as
  // editors save), then a save cut off after a few bytes. Each step waits, by the player log, until
  // the game has seen it and started three levels since (one may be the reward showroom), however
  // fast this build runs.
  const fs::path log = dir / "data/logs/player.jsonl";
  const std::string run = std::string(STRETCHY_BINARY) +
                          " --headless --development --autoplay --watch --level Levels/watch_me --seconds 100000" +
                          " --assets " + (dir / "assets").string() + " --data-dir " + (dir / "data").string() +
                          " --report " + (dir / "report.json").string() + " 2>/dev/null";
  const std::string script =
      "count() { n=$(grep -c -F -- \"$1\" " + log.string() + " 2>/dev/null); echo \"${n:-0}\"; }\n"
      "wait_for() { for i in $(seq 1200); do [ \"$(count \"$1\")\" -ge \"$2\" ] && return 0; sleep 0.05; done;"
      " echo \"timed out waiting for $2 x $1\"; return 1; }\n"
      "levels_later() { wait_for '[Main.CoLevel]' $(( $(count '[Main.CoLevel]') + 3 )); }\n" +
      run + " & pid=$!\n"
      "wait_for '[Main.CoLevel]' 2\n"
      "cp " + (dir / "two.prefab").string() + " " + file.string() + ".new && mv " + file.string() + ".new " +
      file.string() + "\n"
      "wait_for 'changed on disk' 1; levels_later\n"
      "printf '{\"name\": ' > " + file.string() + "\n"
      "wait_for 'not valid JSON' 1; levels_later\n"
      "kill -TERM $pid; wait $pid\n";
  std::ofstream(dir / "edit.sh") << script;
  const app_test::CommandResult r = app_test::RunShell("sh " + (dir / "edit.sh").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;

  int changedFrame = -1, brokenFrame = -1;
  std::ifstream logFile(log);
  for (std::string line; std::getline(logFile, line);) {
    const auto e = nlohmann::json::parse(line, nullptr, false);
    const std::string message = e.value("message", "");
    if (message == "watch: Levels/watch_me changed on disk; playing the new version" && changedFrame < 0)
      changedFrame = e["frame"];
    if (message.rfind("Levels/watch_me.prefab: not valid JSON: line 1, column 10:", 0) == 0) brokenFrame = e["frame"];
  }
  ASSERT_GT(changedFrame, 0) << "the saved version was seen\n" << r.output;
  ASSERT_GT(brokenFrame, changedFrame) << "the broken save was reported with its place";

  std::ifstream in(dir / "report.json");
  const nlohmann::json report = nlohmann::json::parse(in);
  // A level's end is at least the frames of all the levels so far.
  int end = 0, before = 0, between = 0, after = 0;
  for (const auto& level : report["levels"]) {
    end += level["frames"].get<int>();
    if (level["result"] != "completed") continue;
    const int kills = level["kills"];
    if (end < changedFrame) before += kills == 1;
    if (end > changedFrame && end < brokenFrame) between += kills == 2;
    if (end > brokenFrame) {
      after += kills == 2;
      EXPECT_EQ(kills, 2) << "the last good version, with two enemies";
    }
  }
  EXPECT_GT(before, 0) << report.dump();
  EXPECT_GT(between, 0) << "the new version, with its second enemy";
  EXPECT_GT(after, 0) << "the game went on after the broken save";
  fs::remove_all(dir);
}

TEST(LevelWatchRunTest, WatchingNeedsALevel) {
  const app_test::CommandResult r = app_test::RunStretchy("--headless --watch --frames 1");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("stretchy: --watch needs --level PATH, the level to watch"), std::string::npos) << r.output;
}
