// The demo recorder through the real executable: the shipped demo level plays itself to a win,
// a development window run records a demo into a level file, and the recording replays headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "run_stretchy.h"

namespace {

namespace fs = std::filesystem;

// The test name keeps the folders of one process apart and the process id those of test binaries
// running side by side. Whatever an earlier process with the same id left there is deleted first,
// so each caller starts with an empty folder, which it has to remove itself.
fs::path FreshDemoDir(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("stretchy-test-demo-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// With exceptions switched off, a missing or malformed file gives a discarded value rather than a
// thrown parse error.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

// Hands back a reference into the given document, so edits through it change the level itself; it
// is good only while that document lives and is not assigned anew. A level without components
// falls through the loop to the throw, since there is nothing to refer to.
nlohmann::json& DemoFields(nlohmann::json& level) {
  for (auto& c : level["components"])
    if (c["type"] == "DemoLevel") return c["fields"];
  throw std::runtime_error("no DemoLevel in " + level.dump());
}

// Gives the sixteen hex digits alone, or an empty string when the run printed no hash.
std::string StateHash(const std::string& output) {
  std::smatch m;
  return std::regex_search(output, m, std::regex("state hash ([0-9a-f]{16})")) ? std::string(m[1]) : "";
}

constexpr const char* kDemo = "Levels/demo_001";

}  // namespace

TEST(DemoLevelRunTest, TheShippedDemoLevelPlaysItselfToAWinTheSameWayEachTime) {
  std::string hashes[2];
  nlohmann::json reports[2];
  for (int i = 0; i < 2; ++i) {
    // Each pass gets its own data folder, so nothing the first run saves can reach the second.
    const fs::path dir = FreshDemoDir("shipped" + std::to_string(i));
    const app_test::CommandResult r =
        app_test::RunStretchy(std::string("--headless --level ") + kDemo + " --levels 1 --seconds 30 --state-hash" +
                              " --data-dir " + dir.string() + " --report " + (dir / "report.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    hashes[i] = StateHash(r.output);
    reports[i] = ReadJson(dir / "report.json");
    fs::remove_all(dir);
  }
  const nlohmann::json& level = reports[0]["levels"][0];
  SCOPED_TRACE(level.dump());
  EXPECT_EQ(level["result"], "completed") << "no input but the recording";
  EXPECT_EQ(level["kills"], 3) << "each copy of the three templates";
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(hashes[0], hashes[1]);
}

// The bot plays in a development window run (the offscreen driver stands in for a screen) while
// the recorder records; the level file then replays headless with no bot.
TEST(DemoLevelRunTest, ARecordedRunReplaysHeadlessToTheSameEndState) {
  const fs::path dir = FreshDemoDir("record");
  const fs::path assets = dir / "assets";
  // The recorder writes into the level file under the assets folder, so the run works on a copy
  // and the source tree stays as it is.
  fs::copy(fs::path(STRETCHY_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  const fs::path levelFile = assets / (std::string(kDemo) + ".prefab");
  nlohmann::json level = ReadJson(levelFile);
  // The shipped recording is taken out first: any inputs found after the run must come from that
  // run.
  DemoFields(level)["inputs"] = nlohmann::json::array();
  DemoFields(level).erase("recordedLevel");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // executable opens it.
  std::ofstream(levelFile) << level.dump(2);
  std::ofstream(dir / "device.json") << R"({"screen": [270, 480]})";

  const std::string common = " --assets " + assets.string() + " --level " + kDemo + " --seconds 30";
  const app_test::CommandResult rec = app_test::RunStretchy(
      "--development --record-demo --autoplay --fps 60 --state-hash --device " + (dir / "device.json").string() + common +
          " --data-dir " + (dir / "rec").string() + " --report " + (dir / "rec.json").string(),
      "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");  // the GL driver keeps a few allocations to exit
  ASSERT_EQ(rec.exitCode, 0) << rec.output;
  // The level is read again into the named variable because DemoFields needs an object that
  // outlives the call; the fields are then copied out of it.
  const nlohmann::json recorded = DemoFields(level = ReadJson(levelFile));
  // Stops the test here if the recording is too short, as the checks below index its first entry.
  ASSERT_GE(recorded["inputs"].size(), 2u) << recorded.dump();
  EXPECT_EQ(recorded["recordedLevel"], kDemo);
  EXPECT_EQ(recorded["inputs"][0]["time"], 0.0);
  EXPECT_EQ(recorded["inputs"][0]["pointerDown"], true) << "the recording starts at the first press";

  const app_test::CommandResult play = app_test::RunStretchy(
      "--headless --levels 1 --state-hash" + common + " --data-dir " + (dir / "play").string() + " --report " +
      (dir / "play.json").string());
  ASSERT_EQ(play.exitCode, 0) << play.output;
  // Copied by value: the parsed report is a temporary and a reference into it would dangle.
  const nlohmann::json a = ReadJson(dir / "rec.json")["levels"][0];
  const nlohmann::json b = ReadJson(dir / "play.json")["levels"][0];
  EXPECT_EQ(a["result"], "completed") << a.dump();
  // Frame k of the replay is frame k of the recording: the same report and the same end state.
  EXPECT_EQ(b, a);
  // Two missing hashes would compare equal, so the recording's must be there before the comparison
  // means anything.
  EXPECT_FALSE(StateHash(rec.output).empty()) << rec.output;
  EXPECT_EQ(StateHash(play.output), StateHash(rec.output));
  fs::remove_all(dir);
}

TEST(DemoLevelRunTest, RecordingNeedsADevelopmentWindowRunOfALevelWithADemo) {
  struct Case {
    std::string args;
    std::string message;
  };
  const std::string needs =
      "stretchy: --record-demo records in a development window run of one level: add --development and --level "
      "PATH, without --headless\n";
  // The first three cases each break one condition: a headless run, no --development, no --level.
  // The last two meet all three and fail on the level itself, one by its path and one for having
  // no demo.
  const Case cases[] = {
      {"--record-demo --development --headless --level Levels/demo_001", needs},
      {"--record-demo --level Levels/demo_001", needs},
      {"--record-demo --development", needs},
      {"--record-demo --development --level ../outside", "stretchy: --level "},
      {"--record-demo --development --level Levels/level_001",
       "Levels/level_001.prefab: components: no DemoLevel on the root object\n"},
  };
  const fs::path dir = FreshDemoDir("usage");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const app_test::CommandResult r = app_test::RunStretchy(c.args + " --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  fs::remove_all(dir);
}
