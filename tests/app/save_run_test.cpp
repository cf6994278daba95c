// The player's progress across runs of the real executable: saves that cannot be read, and what a
// run leaves behind for the next one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/file_io.h"
#include "engine/core/json_read.h"
#include "run_stretchy.h"
#include "saved_progress.h"

namespace {

// Runs the real executable several times over one data folder and checks what a full or read-only
// disk, leftover temporaries and undecodable saves do to the progress. Each test gets its own
// folder, named by process and test, which is emptied before and deleted after it. The game writes
// to `data`, while the report lies beside it in `dir`, so a test can wipe the player's data alone.
// Autoplay replaces the report on each run, and FirstPlayedIndex reads it, so it must be called
// before the next run.
class SaveRunTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("stretchy-test-save-" + std::to_string(getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Has to stay below `dir`: members are initialised in the order of their declaration, and this
  // one is built from it.
  std::filesystem::path data = dir / "data";

  SaveRunTest() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(data);
  }
  ~SaveRunTest() override { std::filesystem::remove_all(dir); }

  app_test::CommandResult Autoplay(int levels, const std::string& extra = "") {
    return app_test::RunStretchy("--headless --autoplay --levels " + std::to_string(levels) + " --data-dir " +
                                 data.string() + " --report " + (dir / "report.json").string() + " " + extra);
  }
  // The index of the first level the last run played.
  int FirstPlayedIndex() const {
    // Indices count from 0, so a new player starts at 0. at(0) throws if the run played no level,
    // which fails the test instead of giving a made-up index.
    std::ifstream in(dir / "report.json");
    return nlohmann::json::parse(in)["levels"].at(0)["index"].get<int>();
  }
  // A missing file gives a marker text, so a comparison with real bytes fails and shows why.
  std::string Bytes(const std::string& name) const { return engine::ReadFile(data / name).value_or("<missing>"); }
};

}  // namespace

namespace {

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The data folder on a small file system of its own (a private mount namespace): first filled up,
// then read-only. Skipped where the machine grants no such namespace.
TEST_F(SaveRunTest, AFullOrReadOnlyDiskKeepsTheSaveWholeTellsThePlayerOnceAndPlayGoesOn) {
  // Tries the namespace with a command that does nothing, so that a failure of the script further
  // down is a real one.
  if (app_test::RunShell("unshare -rm true").exitCode != 0) GTEST_SKIP() << "no private mount namespace here";
  // The mount over `data` is gone once the script's namespace ends, so whatever is checked later
  // has to be copied here, outside it.
  const std::filesystem::path out = dir / "out";
  std::filesystem::create_directories(out);
  const std::string run = std::string(STRETCHY_BINARY) + " --headless --data-dir \"$D\"";
  // set -e stops the script at the first step that fails. The two runs on the bad disk are exempt
  // through `|| echo $?`, which writes an .rc file only for a nonzero status. The first run
  // provides a save worth keeping; then cat fills the 1 MB disk until it fails, which `|| true`
  // allows. After the filler is removed, a run of one frame writes behind whatever was cut short,
  // and the logs are copied before the disk becomes read-only.
  std::ofstream(dir / "disk.sh") << "set -e\n"
                                  << "D='" << data.string() << "'; O='" << out.string() << "'\n"
                                  << "mount -t tmpfs -o size=1m tmpfs \"$D\"\n"
                                  << run << " --autoplay --levels 2 > /dev/null 2>&1\n"
                                  << "cp \"$D/user_data.txt\" \"$O/before_full\"\n"
                                  << "cat /dev/zero > \"$D/filler\" 2> /dev/null || true\n"
                                  << run << " --autoplay --levels 3 --report \"$O/full.json\" > /dev/null 2> \"$O/full.err\" || echo $? > \"$O/full.rc\"\n"
                                  << "cp \"$D/user_data.txt\" \"$O/after_full\"; ls \"$D\" > \"$O/full.ls\"\n"
                                  << "rm \"$D/filler\"\n"
                                  << run << " --frames 1 > /dev/null 2>&1\n"
                                  << "cp \"$D/logs/player.jsonl\" \"$D/sdk/firebase_events.jsonl\" \"$O/\"\n"
                                  << "cp \"$D/user_data.txt\" \"$O/before_ro\"\n"
                                  << "mount -o remount,ro \"$D\"\n"
                                  << run << " --autoplay --levels 3 --report \"$O/ro.json\" > /dev/null 2> \"$O/ro.err\" || echo $? > \"$O/ro.rc\"\n"
                                  << "cp \"$D/user_data.txt\" \"$O/after_ro\"\n";
  const auto script = app_test::RunShell("unshare -rm sh " + (dir / "disk.sh").string());
  ASSERT_EQ(script.exitCode, 0) << script.output;
  const auto text = [&](const char* name) { return engine::ReadFile(out / name).value_or("<missing>"); };

  for (const char* kind : {"full", "ro"}) {
    SCOPED_TRACE(kind);
    const std::string k = kind;
    EXPECT_FALSE(std::filesystem::exists(out / (k + ".rc"))) << "exit status " << text((k + ".rc").c_str());
    std::ifstream report(out / (k + ".json"));
    ASSERT_TRUE(report) << "no report";
    EXPECT_GE(nlohmann::json::parse(report)["levels"].size(), 3u) << "the game went on";
    // Two "<missing>" texts cannot match here, because a failed cp would have stopped the script.
    EXPECT_EQ(text(("after_" + k).c_str()), text(("before_" + k).c_str())) << "the old save stays whole";
    const std::string err = text((k + ".err").c_str());
    // Three levels are played on a disk that takes no writes, yet the player may be told only once
    // in the run.
    EXPECT_EQ(Count(err, "[error] could not save user_data.txt"), 1) << err;
    EXPECT_EQ(Count(err, "[error] PlayerPrefs: cannot save"), 1) << err;
  }
  EXPECT_EQ(Count(text("full.ls"), ".tmp"), 0) << "no temporary left behind: " << text("full.ls");
  EXPECT_EQ(Count(text("ro.err"), "[error] the player log: cannot open"), 1) << text("ro.err");

  // Whatever the full disk tore, the records written after it read whole.
  for (const char* name : {"player.jsonl", "firebase_events.jsonl"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> skipped;
    const auto records = engine::ReadJsonLines(text(name), name, &skipped);
    EXPECT_LE(skipped.size(), 1u) << "at most the one line the disk cut short";
    ASSERT_FALSE(records.empty());
  }
  std::vector<std::string> skipped;
  const auto log = engine::ReadJsonLines(text("player.jsonl"), "player.jsonl", &skipped);
  // The ASSERT in the loop above has shown that this log has records, so back() is valid. Its last
  // one comes from the run of one frame.
  EXPECT_EQ(log.back()["message"], "stretchy stopped after 1 frames") << "the run after the full one logs whole lines";
}

TEST_F(SaveRunTest, TemporariesOfAKilledSaveAreGoneAtTheNextStart) {
  ASSERT_EQ(Autoplay(2).exitCode, 0);
  // The first two would be written over by this run's own saves anyway; the third is of a file
  // this run never saves.
  const char* leftovers[] = {"user_data.txt.tmp", "prefs.json.tmp", "settings_v0.json.tmp"};
  for (const char* leftover : leftovers) ASSERT_TRUE(engine::WriteFileAtomic(data / leftover, "half a save"));

  const auto r = Autoplay(1);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Autoplay(2) finished indices 0 and 1, so the next run starts at 2 if it read the real save and
  // not the half-written one.
  EXPECT_EQ(FirstPlayedIndex(), 2) << "the whole save was read";
  for (const char* leftover : leftovers) EXPECT_FALSE(std::filesystem::exists(data / leftover)) << leftover;
}

TEST_F(SaveRunTest, ASaveThatDoesNotDecodeIsKeptAsideAndPlayStartsAfresh) {
  // The first record is complete but holds a number out of range, the second breaks off in the
  // middle.
  const char* records[] = {
      R"({"level":4,"killCount":1e400})",  // a number no double holds
      R"({"level":4,)",
  };
  for (const char* record : records) {
    SCOPED_TRACE(record);
    // Also clears away the .corrupt file of the record before, so that each record is judged by
    // its own.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    // Scrambled with the build's own key, so that it is the record inside that fails to decode and
    // not the key.
    const std::string spoiled = app_test::ScrambledSave(record);
    ASSERT_TRUE(engine::WriteFileAtomic(data / "user_data.txt", spoiled));

    const auto first = Autoplay(1);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The spoiled records say level 4, so index 0 shows that no part of them was taken over.
    EXPECT_EQ(FirstPlayedIndex(), 0);
    EXPECT_EQ(Bytes("user_data.txt.corrupt"), spoiled) << "the player's bytes survive";
    UserData saved;
    ASSERT_TRUE(app_test::ReadSavedProgress(data, saved)) << "a new record replaced it";
    // One level won from a fresh start makes the saved level 1, which is also the index where the
    // second run must begin.
    EXPECT_EQ(saved.level, 1);

    const auto second = Autoplay(1);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(FirstPlayedIndex(), 1) << "the next start goes on from the new record";
    // Another file set aside would mean that the new record could not be read either.
    EXPECT_FALSE(std::filesystem::exists(data / "user_data.txt.corrupt.2"));
  }
}
