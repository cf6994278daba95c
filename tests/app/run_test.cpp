// Runs the stretchy executable as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/serialize.h"
#include "run_stretchy.h"

namespace {

using Result = app_test::CommandResult;
using app_test::RunStretchy;

// Names a directory for one test and deletes what an earlier process with the same pid may have
// left there. The pid keeps test processes running side by side apart, and `name` keeps the tests
// within one process apart, so each caller needs its own. The directory is not created: tests that
// only pass it as --data-dir leave that to the game, while tests that write files into it first
// must call create_directories themselves. Deleting it afterwards is also up to the caller, and a
// failed ASSERT returns before that, which leaves the files to look at.
std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("stretchy-test-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

}  // namespace

TEST(RunTest, HeadlessRunStopsAtTheFrameLimitAndWritesThePlayerLog) {
  const auto dir = FreshDir("frames");
  const Result r = RunStretchy("--headless --frames 600 --data-dir " + dir.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("ran 600 frames"), std::string::npos) << r.output;

  std::ifstream log(dir / "logs" / "player.jsonl");
  ASSERT_TRUE(log) << "no player log";
  std::string line;
  int lines = 0;
  // Overwritten by each line, so after the loop it holds the frame of the last record; -1 would
  // mean that no line was read.
  int lastFrame = -1;
  while (std::getline(log, line)) {
    // parse throws on a torn or malformed line, which gtest reports as a failure, so each line has
    // to be a whole JSON value.
    const auto entry = nlohmann::json::parse(line);
    for (const char* key : {"time", "frame", "type", "message", "trace"}) EXPECT_TRUE(entry.contains(key)) << line;
    lastFrame = entry["frame"];
    ++lines;
  }
  EXPECT_GE(lines, 2);
  // The last record must carry the frame limit itself, which shows that the log was still written
  // to when the run ended.
  EXPECT_EQ(lastFrame, 600);
  std::filesystem::remove_all(dir);
}

TEST(RunTest, SecondsLimitUsesTheGameClock) {
  const auto dir = FreshDir("seconds");
  // At 30 frames a second, 2 seconds of game time are 2 * 30 = 60 frames. Measured by wall time,
  // the count would change with the speed of the machine.
  const Result r = RunStretchy("--headless --fps 30 --seconds 2 --data-dir " + dir.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("ran 60 frames"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

TEST(RunTest, UsageErrorsExitWithTwoAndOneLine) {
  // One case for each kind of mistake: an unknown flag, a value that is not a number, and a flag
  // whose value is missing.
  for (const char* args : {"--bogus", "--frames abc", "--fps"}) {
    SCOPED_TRACE(args);
    const Result r = RunStretchy(args);
    EXPECT_EQ(r.exitCode, 2);
    // RunShell joins stderr to stdout, so this counts the lines of both: one newline means that no
    // usage text follows the message.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    // rfind with position 0 can match at the very start only, which makes this a prefix test.
    EXPECT_EQ(r.output.rfind("stretchy: ", 0), 0u) << r.output;
  }
  const Result help = RunStretchy("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST(RunTest, StatisticsSelfTestPrintsItsTablesAndPasses) {
  const Result r = RunStretchy("--selftest statistics");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* part : {"ExponentialDistribution: passed", "Rand64: passed"})
    EXPECT_NE(r.output.find(part), std::string::npos) << part;
}

namespace {
// Returns the "name" of each JSON line in file order. A file that cannot be opened gives an empty
// list, so callers check the size before they index into the result.
std::vector<std::string> EventNames(const std::filesystem::path& file) {
  std::vector<std::string> names;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) names.push_back(nlohmann::json::parse(line)["name"]);
  return names;
}
}  // namespace

TEST(RunTest, FirstAndLaterRunsReportTheirOwnLaunchEvents) {
  const auto dir = FreshDir("services");
  // The run has to succeed before its events mean anything, and the second run below needs the
  // data folder it leaves, hence ASSERT.
  ASSERT_EQ(RunStretchy("--headless --frames 600 --data-dir " + dir.string()).exitCode, 0);
  const auto first = EventNames(dir / "sdk" / "firebase_events.jsonl");
  ASSERT_GE(first.size(), 4u);
  // The size check above keeps begin() + 4 in range. "ov_first_open" is expected twice, before and
  // after the session start, so the list must not be reduced to distinct names.
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 4),
            (std::vector<std::string>{"ov_first_open", "ov_session_start", "ov_first_open", "level_start"}));
  ASSERT_EQ(RunStretchy("--headless --frames 600 --data-dir " + dir.string()).exitCode, 0);
  // The second run adds to the same file, so the first first.size() names are the old ones and the
  // rest belong to the second run. With 6 names before and 9 now, `later` would hold the last 3.
  const auto all = EventNames(dir / "sdk" / "firebase_events.jsonl");
  // Also makes sure that `later` is not empty, which front() below relies on.
  ASSERT_GT(all.size(), first.size());
  const std::vector<std::string> later(all.begin() + first.size(), all.end());
  EXPECT_EQ(later.front(), "ov_session_start");
  EXPECT_EQ(std::count(later.begin(), later.end(), "ov_first_open"), 0) << "a later run is no first open";
  EXPECT_NE(std::find(later.begin(), later.end(), "level_start"), later.end());
  std::ifstream prefs(dir / "prefs.json");
  const auto stored = nlohmann::json::parse(prefs);
  EXPECT_TRUE(stored.contains("Orvane.HyperCasual.SystemService.SaveData"));
  std::filesystem::remove_all(dir);
}

TEST(RunTest, BadRunFilesAreUsageErrors) {
  const auto dir = FreshDir("usage");
  std::filesystem::create_directories(dir);
  // Each file is wrong in one way, so that the message can be tied to it: here a string where a
  // number belongs, in the next two a key that is not known.
  std::ofstream(dir / "device.json") << R"({"screen": [1080, 2400], "dpi": "high"})";
  std::ofstream(dir / "input.json") << R"([{"frame": 3, "jump": [1, 2]}])";
  std::ofstream(dir / "sdk.json") << R"({"analytics": {"bogus": 1}})";
  // Valid JSON text, but a number no double holds.
  std::ofstream(dir / "huge_device.json") << R"({"dpi": 1e400})";
  std::ofstream(dir / "huge_input.json") << R"([{"frame": 3, "up": [1e400, 2]}])";
  // The line break puts the number on the second line, so the expected message proves that lines
  // are counted and that the column starts again on each.
  std::ofstream(dir / "huge_sdk.json") << "{\n  \"ads\": {\"fillRate\": 1e400}}";
  std::ofstream(dir / "aim_key.json") << R"({"spred": 0.1})";
  // The value is a number but lies above the allowed range; the key and the type are fine.
  std::ofstream(dir / "aim_range.json") << R"({"missRate": 2})";
  // Either number would do alone; only the pair is wrong, as the minimum of 30 is above the
  // maximum of 10.
  std::ofstream(dir / "aim_order.json") << R"({"reactionMinFrames": 30, "reactionMaxFrames": 10})";
  struct Case {
    std::string args;
    const char* mentions;
  };
  // `mentions` is a part of the message, not the whole. For the overflow cases the column counts
  // from 1 and points at the first character of the number: in {"dpi": 1e400} the brace is column
  // 1, the key takes 2 to 6, the colon 7, the space 8, and the number starts at 9. absent.json is
  // deliberately not written above. The last case leaves out --autoplay and expects that
  // complaint, not the one about the bad key in its file.
  const Case cases[] = {
      {"--device " + (dir / "device.json").string(), "dpi"},
      {"--input " + (dir / "input.json").string(), "jump"},
      {"--sdk " + (dir / "sdk.json").string(), "bogus"},
      {"--device " + (dir / "huge_device.json").string(), "huge_device.json: not valid JSON: line 1, column 9: number overflow"},
      {"--input " + (dir / "huge_input.json").string(), "huge_input.json: not valid JSON: line 1, column 22: number overflow"},
      {"--sdk " + (dir / "huge_sdk.json").string(), "huge_sdk.json: not valid JSON: line 2, column 23: number overflow"},
      {"--screenshot nope", "--screenshot"},
      {"--ab NoEquals", "--ab"},
      {"--autoplay --human-aim " + (dir / "aim_key.json").string(), "aim_key.json: unknown key \"spred\""},
      {"--autoplay --human-aim " + (dir / "aim_range.json").string(), "aim_range.json: \"missRate\" must be a number from 0"},
      {"--autoplay --human-aim " + (dir / "aim_order.json").string(), "\"reactionMinFrames\" is above"},
      {"--autoplay --human-aim " + (dir / "absent.json").string(), "absent.json: cannot be read"},
      {"--human-aim " + (dir / "aim_key.json").string(), "--human-aim needs --autoplay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The game's data goes into a subfolder, away from the files under test. --frames 1 ends a run
    // that wrongly accepts its file, which then fails on the exit status.
    const Result r = RunStretchy("--headless --frames 1 --data-dir " + (dir / "data").string() + " " + c.args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
  }
  std::filesystem::remove_all(dir);
}

// The aim file decides whether the bot lands its punches: exact and at once it clears the first
// level, always wide of the mark it never does.
TEST(RunTest, HumanAimMissesAsItsFileSays) {
  const auto dir = FreshDir("human_aim");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "exact.json") << R"({"spread": 0, "missRate": 0, "reactionMinFrames": 0, "reactionMaxFrames": 0})";
  // A miss rate of 1 turns every punch into a miss, and with no spread the miss distance alone
  // decides how wide it goes.
  std::ofstream(dir / "wide.json") << R"({"spread": 0, "missRate": 1, "missDistance": 2})";
  for (const auto& [file, won] : {std::pair{"exact.json", true}, std::pair{"wide.json", false}}) {
    SCOPED_TRACE(file);
    // Level, seed and time limit are the same for both files, so only the aim can explain a
    // different result. The time limit also ends the run that cannot win.
    const Result r = RunStretchy("--headless --autoplay --level Levels/level_001 --levels 1 --seconds 10 --seed 3 --data-dir " +
                                 (dir / "data").string() + " --human-aim " + (dir / file).string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(won ? "(1 won" : "(0 won"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("punches\n"), std::string::npos) << r.output;
    // The second file must start as a new player too, without the progress that the winning run
    // saved.
    std::filesystem::remove_all(dir / "data");
  }
  std::filesystem::remove_all(dir);
}

// What a person typing a wrong name reads: the flag once, the name, and where to look.
TEST(RunTest, WrongNamesAreNamedWithWhatExists) {
  const auto dir = FreshDir("names");
  // `flagNamedOnce` may be null, which skips the check for a repeated flag.
  struct Case {
    std::string args;
    int exitCode;
    std::vector<std::string> mentions;
    const char* flagNamedOnce;
  };
  const std::string log = (dir / "logs" / "player.jsonl").string();
  // A command line that is wrong in itself exits with 2. level_999 has the form of a proper
  // resource path and fails only when it is looked for, so it exits with 1 and its message also
  // points to the player log. The .prefab path lies in the test's folder, outside the asset root.
  const Case cases[] = {
      {"--level-table Nope", 2, {"'Nope'", "LevelTable_A"}, "--level-table"},
      {"--level Levels/level_999", 1, {"Levels/level_999", log}, nullptr},
      {"--level " + (dir / "level_001.prefab").string(), 2, {"not a level file under the asset root"}, "--level"},
      {"--ab Skin=0", 2, {"Skin=0", "values: 1, 2"}, "--ab"},
      {"--screenshot nope", 2, {"FRAME:FILE"}, "--screenshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunStretchy("--headless --frames 100 --data-dir " + dir.string() + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const std::string& m : c.mentions) EXPECT_NE(r.output.find(m), std::string::npos) << m << "\n" << r.output;
    if (c.flagNamedOnce) {
      const std::string flag = c.flagNamedOnce;
      // The first and the last place found are the same only if the flag is not repeated in the
      // output.
      EXPECT_EQ(r.output.find(flag), r.output.rfind(flag)) << r.output;
    }
  }
  std::filesystem::remove_all(dir);
}

// A level named by its file under the asset root plays as its resource path would.
TEST(RunTest, ALevelNamedByItsFilePlays) {
  const auto dir = FreshDir("level_file");
  // --levels 1 stops after this level, and the 20 seconds bound the run if the bot cannot win it.
  const Result r = RunStretchy("--headless --autoplay --levels 1 --seconds 20 --data-dir " + dir.string() + " --level " +
                               std::string(STRETCHY_SOURCE_DIR) + "/assets/Levels/level_002.prefab");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("(1 won"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

// A copy of the assets elsewhere is played from where it is, without a word about the installed tree.
TEST(RunTest, AnAssetRootElsewhereIsTheOneTheServicesRead) {
  const auto dir = FreshDir("assets");
  std::filesystem::create_directories(dir);
  // Without an overwrite option the copy throws on files that already exist, so it needs the
  // emptied folder from FreshDir.
  std::filesystem::copy(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets", dir / "assets",
                        std::filesystem::copy_options::recursive);
  const Result r = RunStretchy("--headless --frames 30 --data-dir " + (dir / "data").string() + " --assets " +
                               (dir / "assets").string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(dir / "data" / "logs" / "player.jsonl");
  std::string line;
  while (std::getline(in, line)) {
    const auto entry = nlohmann::json::parse(line);
    // Only warnings are searched; other records may hold any path without failing the test.
    if (entry["type"] != "warning") continue;
    // A warning with the source path in it would mean that some part of the game still looked in
    // the installed tree instead of the copy.
    EXPECT_EQ(entry["message"].get<std::string>().find(STRETCHY_SOURCE_DIR), std::string::npos) << line;
    EXPECT_EQ(entry["message"].get<std::string>().find("StreamingAssets"), std::string::npos) << line;
  }
}

TEST(RunTest, AScreenshotNotWrittenFailsTheRunWithALine) {
  const auto dir = FreshDir("shots");
  const std::string shot = (dir / "shot.png").string();
  const std::string late = (dir / "late.png").string();
  // The two shots fail for different reasons. Frame 2 is reached within the 5 frames, but a
  // headless run has no pixels to save; frame 90 is never reached. Each must get its own line, and
  // the status is 1, not the 2 of a usage error, because the command line itself is valid.
  const Result r = RunStretchy("--headless --frames 5 --data-dir " + dir.string() + " --screenshot 2:" + shot +
                               " --screenshot 90:" + late);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("stretchy: --screenshot " + shot + " was not written: the null renderer has no pixels"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("stretchy: --screenshot " + late + " was not written: frame 90 was not reached"),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(std::filesystem::exists(shot));
  std::filesystem::remove_all(dir);
}

TEST(RunTest, ShowcaseRunsHeadless) {
  const auto dir = FreshDir("showcase");
  // Only the exit status counts here: the showcase has to get through 120 frames without failing.
  const Result r = RunStretchy("--headless --showcase --frames 120 --data-dir " + dir.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::filesystem::remove_all(dir);
}

TEST(RunTest, ShippedAssetsValidate) {
  const Result r = RunStretchy("--validate-assets");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Every reference content makes is followed, by asset field or by name: a deleted file is named
// where it is used.
TEST(RunTest, ValidationNamesEveryReferenceToADeletedFile) {
  const auto dir = FreshDir("references");
  struct Case {
    const char* deleted;
    const char* reported;
  };
  // The cases cover a prefab's asset field, a line of a text table, a hand and its picture in a
  // JSON table, and a clip given by name. `deleted` is a file with its extension, while the report
  // names the resource path without it. level_003 is the third level of its table, so "entry 3"
  // counts from one.
  const Case cases[] = {
      {"Sounds/hand_punch.sfx", "Hands/HandPunch.prefab: HandPunch: Hand.punchSe: asset 'Sounds/hand_punch' not found"},
      {"Levels/level_003.prefab", "LevelTables/LevelTable_A.txt: entry 3: level 'Levels/level_003' not found"},
      {"Hands/HandCat.prefab", "HandUnlockOrderTable_1.json: hands[2]: hand 'Hands/HandCat' not found"},
      {"HandImages/Big/HandCat.png", "hands[2]: picture 'HandImages/Big/HandCat' not found"},
      {"Animations/Dance.anim", "Levels/level_005.prefab: Enemy0: Enemy.animationName: clip 'Animations/Dance' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    // Each case gets a new copy, so that exactly one file is missing and the failure cannot come
    // from the case before.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets", dir / "assets",
                          std::filesystem::copy_options::recursive);
    // remove returns false when there was nothing to delete, so an asset that has been renamed
    // stops the test here.
    ASSERT_TRUE(std::filesystem::remove(dir / "assets" / c.deleted));
    const Result r = RunStretchy("--validate-assets --assets " + (dir / "assets").string());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.reported), std::string::npos) << r.output;
  }
  std::filesystem::remove_all(dir);
}

// A new player's table comes from the draw: the first six levels of each table follow (the whole
// tables are played in level_tables_test).
TEST(RunTest, AutoplayWinsTheLevelsOfEitherTableInOrder) {
  struct Case {
    const char* table;
    std::vector<std::string> first;  // the table's first six levels
  };
  const Case cases[] = {
      {"LevelTable_A", {"level_001", "level_002", "level_003", "level_004", "level_005", "level_006"}},
      {"LevelTable_B", {"level_035", "level_036", "level_037", "level_038", "level_039", "level_040"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // A folder for each table keeps the second run from going on with the first one's saved
    // progress.
    const auto dir = FreshDir(std::string("autoplay-") + c.table);
    // The table comes from the player's draw of the "LevelTable" test, as for a new player.
    const Result r = RunStretchy("--headless --autoplay --ab LevelTable=" + std::string(c.table) +
                                 " --levels 7 --seconds 300 --data-dir " + dir.string() + " --report " +
                                 (dir / "report.json").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("autoplay: "), std::string::npos) << r.output;
    std::ifstream in(dir / "report.json");
    const auto report = nlohmann::json::parse(in);
    // A reward level may come between the table's levels; the table's own come in its order.
    std::vector<nlohmann::json> played;
    for (const auto& level : report["levels"])
      if (level["path"].get<std::string>().starts_with("Levels/")) played.push_back(level);
    // Guards the indexing below, and prints the whole report when too few of the table's levels
    // were played.
    ASSERT_GE(played.size(), 6u) << report.dump();
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(played[i].dump());
      EXPECT_EQ(played[i]["path"], "Levels/" + c.first[i]);
      EXPECT_EQ(played[i]["result"], "completed");
      EXPECT_LT(played[i]["seconds"].get<double>(), 60.0);
    }
    // This total comes from the progress, not from the list of levels played, so it shows that the
    // wins were counted there as well.
    EXPECT_GE(report["totals"]["level"].get<int>(), 6) << "each win was saved";
    std::filesystem::remove_all(dir);
  }
}
