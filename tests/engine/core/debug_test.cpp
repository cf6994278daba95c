/*
 * Drives the process-wide logger through its static calls: a test sets the scene clock, logs
 * entries, then looks at what reached added listeners, a LogRecorder, the JSON-lines player log or
 * stderr. The fixture gives each test a directory of its own and resets the log file, the
 * development flag and the clock afterwards, because that state outlives a test. Listeners are not
 * reset there, so a test that adds one has to remove it by its id before its captured locals go
 * away.
 */
#include "engine/core/debug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/serialize.h"
#include "tests/support/log_recorder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogRecorder;

// The logger is process-wide: every test leaves it as it found it.
class DebugTest : public ::testing::Test {
 protected:
  // The directory is named after the running test and leftovers of an earlier run are deleted, but
  // it is not created. Tests that need it to exist create it themselves; the append test relies on
  // OpenPlayerLog making the folders.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / "debug" / info->name();
    fs::remove_all(dir_);
  }
  void TearDown() override {
    // The log is closed first, so that its file is no longer open when the directory holding it is
    // removed.
    Debug::ClosePlayerLog();
    Debug::SetDevelopment(false);
    Debug::SetClock(0, 0);
    fs::remove_all(dir_);
  }

  // Parses each line by itself, so an entry spread over two lines would make parse throw and fail
  // the test. A file that cannot be opened gives an empty vector.
  static std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  fs::path dir_;
};

TEST_F(DebugTest, EntriesCarryTypeMessageAndTheSceneClock) {
  LogRecorder log;
  // The clock moves between the first two entries to show that an entry keeps the values set when
  // it was logged: frame 12 at 3.5, then frame 13 at 3.75.
  Debug::SetClock(12, 3.5);
  Debug::Log("hello");
  Debug::SetClock(13, 3.75);
  Debug::LogWarning("careful");
  Debug::LogError("broken");
  Debug::LogException("thrown", "at Update\nat Tick");
  // This overload takes the exception itself, and the message is expected to be its type name
  // followed by what().
  Debug::LogException(std::runtime_error("boom"), "in Start");

  const std::vector<LogEntry> entries = log.entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].frame, 12);
  EXPECT_EQ(entries[0].time, 3.5);
  EXPECT_EQ(entries[0].type, LogType::Log);
  EXPECT_EQ(entries[1].frame, 13);
  EXPECT_EQ(entries[1].time, 3.75);
  EXPECT_EQ(entries[1].type, LogType::Warning);
  EXPECT_EQ(entries[2].type, LogType::Error);
  EXPECT_EQ(entries[3].type, LogType::Exception);
  EXPECT_EQ(entries[3].trace, "at Update\nat Tick");
  EXPECT_EQ(entries[4].message, "std::runtime_error: boom");
  EXPECT_EQ(entries[4].trace, "in Start");
}

TEST_F(DebugTest, ListenersRunInAddOrderAndMayChangeTheListDuringDispatch) {
  std::vector<std::string> calls;
  // Both ids are declared before the first listener because its lambda captures them by reference;
  // second gets its value only after that lambda has been added, yet before anything is logged.
  int late = 0;
  int second = 0;
  const int first = Debug::AddListener([&](const LogEntry& e) {
    calls.push_back("first:" + e.message);
    if (e.message == "one") {
      Debug::RemoveListener(second);  // not called for this entry any more
      late = Debug::AddListener([&](const LogEntry& e2) { calls.push_back("late:" + e2.message); });
    }
  });
  second = Debug::AddListener([&](const LogEntry& e) { calls.push_back("second:" + e.message); });
  const int third = Debug::AddListener([&](const LogEntry& e) { calls.push_back("third:" + e.message); });

  // "zero" sees the original list, "one" changes it while being dispatched, "two" sees the changed
  // list and "after" reaches none of them, which makes 3 + 2 + 3 = 8 calls.
  Debug::Log("zero");
  Debug::Log("one");
  Debug::Log("two");
  Debug::RemoveListener(first);
  Debug::RemoveListener(third);
  Debug::RemoveListener(late);
  Debug::Log("after");

  const std::vector<std::string> expected = {
      "first:zero", "second:zero", "third:zero",  //
      "first:one",  "third:one",                  // second removed mid-dispatch, late not yet
      "first:two",  "third:two",   "late:two",
  };
  EXPECT_EQ(calls, expected);
}

TEST_F(DebugTest, ListenerThatLogsCannotRecurse) {
  fs::create_directories(dir_);
  ASSERT_TRUE(Debug::OpenPlayerLog(dir_ / "player.jsonl"));
  // The echo listener is added ahead of the recorder, yet the recorder must hold "a" before "echo
  // a": an entry logged from inside a listener waits until the current one has been delivered.
  const int echo = Debug::AddListener([](const LogEntry& e) { Debug::Log("echo " + e.message); });
  LogRecorder log;

  Debug::Log("a");
  Debug::RemoveListener(echo);

  // The echo of "a" reaches the listeners once; the echo of the echo only reaches the file.
  const std::vector<LogEntry> entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].message, "a");
  EXPECT_EQ(entries[1].message, "echo a");
  // The file is read while the log is still open, so each entry must have reached it by the time
  // Debug::Log returns.
  const auto lines = ReadLines(dir_ / "player.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2]["message"], "echo echo a");
}

TEST_F(DebugTest, ThrowingListenerIsReportedAndOthersStillHearTheEntry) {
  const int thrower = Debug::AddListener([](const LogEntry& e) {
    // Throws for plain entries only, because the failure is itself reported as an Error entry and
    // this listener hears that one too.
    if (e.type == LogType::Log) throw std::runtime_error("listener failed");
  });
  LogRecorder log;
  Debug::Log("x");
  Debug::RemoveListener(thrower);

  EXPECT_TRUE(log.contains(LogType::Log, "x"));
  EXPECT_TRUE(log.contains(LogType::Error, "listener failed"));
}

TEST_F(DebugTest, PlayerLogAppendsOneJsonObjectPerEntry) {
  const fs::path file = dir_ / "logs" / "player.jsonl";  // the folder does not exist yet
  ASSERT_TRUE(Debug::OpenPlayerLog(file));
  EXPECT_EQ(Debug::playerLogPath(), file);
  Debug::SetClock(4, 0.25);
  Debug::LogWarning("quote \" and newline \n inside");
  // The byte 0xff is never valid UTF-8, and the JSON library's dump throws on it by default; the
  // entry must still become a line that parses.
  Debug::LogException("bad\xff bytes", "trace text");
  Debug::ClosePlayerLog();
  Debug::Log("not written: the log is closed");

  ASSERT_TRUE(Debug::OpenPlayerLog(file));  // reopening appends
  Debug::LogError("second run");
  Debug::ClosePlayerLog();

  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 3u);
  // Comparing the whole object also pins the set of keys: an entry without a trace has an empty
  // string there, not a missing key.
  EXPECT_EQ(lines[0], (nlohmann::json{{"time", 0.25},
                                      {"frame", 4},
                                      {"type", "warning"},
                                      {"message", "quote \" and newline \n inside"},
                                      {"trace", ""}}));
  EXPECT_EQ(lines[1]["type"], "exception");
  EXPECT_EQ(lines[1]["trace"], "trace text");
  EXPECT_EQ(lines[2]["type"], "error");
  EXPECT_EQ(lines[2]["message"], "second run");
}

TEST_F(DebugTest, PlayerLogThatCannotOpenReportsFailure) {
  fs::create_directories(dir_);
  // A regular file stands where the path needs a folder, so no log can be created below it.
  std::ofstream(dir_ / "file") << "x";
  EXPECT_FALSE(Debug::OpenPlayerLog(dir_ / "file" / "player.jsonl"));
  EXPECT_TRUE(Debug::playerLogPath().empty());
}

TEST_F(DebugTest, DevelopmentRunEchoesEntriesToStderr) {
  ::testing::internal::CaptureStderr();
  Debug::LogWarning("quiet");
  Debug::SetDevelopment(true);
  EXPECT_TRUE(Debug::isDevelopment());
  Debug::LogWarning("careful");
  Debug::LogException("thrown", "frame one\nframe two");
  Debug::SetDevelopment(false);
  Debug::LogError("quiet again");
  const std::string err = ::testing::internal::GetCapturedStderr();

  // Neither quiet entry appears, not even the error, and each line of a trace is indented by four
  // spaces.
  EXPECT_EQ(err, "[warning] careful\n[exception] thrown\n    frame one\n    frame two\n");
}

}  // namespace
}  // namespace engine
