/*
 * Tests the JSON-backed PlayerPrefs store through its file. A typical test sets values, saves, and
 * then builds a second store on the same path, so what it reads comes from disk and not from the
 * first store's memory. WriteRaw and ReadRaw go round the store to plant damaged files or look at
 * the exact bytes. LogRecorder collects logged problems from the point where it is created, so its
 * position decides which operations are judged.
 */
#include "engine/core/player_prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/serialize.h"
#include "tests/support/log_recorder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogRecorder;
using namespace std::string_literals;

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / "player_prefs" / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteRaw(const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(file_, bytes)); }
  // An unreadable file gives a marker text, so a comparison fails with a clear value instead of
  // the test reading an empty optional.
  std::string ReadRaw(const fs::path& file) const { return ReadFile(file).value_or("<missing>"); }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PlayerPrefsTest, ValuesSurviveAReloadWithTheirTypes) {
  {
    PlayerPrefs prefs(file_);
    prefs.SetInt("level", 12);
    // The two ends of int show that values do not pass through a float, which could not hold
    // INT_MAX exactly.
    prefs.SetInt("min", INT_MIN);
    prefs.SetInt("max", INT_MAX);
    prefs.SetFloat("volume", 0.1f);
    prefs.SetFloat("whole", 3.0f);  // must not come back as an int
    prefs.SetFloat("tiny", -1.5e-30f);
    prefs.SetFloat("huge", std::numeric_limits<float>::max());
    prefs.SetString("name", "Ünïcødé \"quoted\"\nline");
    prefs.SetString("empty", "");
    ASSERT_TRUE(prefs.Save());
  }
  LogRecorder log;
  const PlayerPrefs prefs(file_);
  EXPECT_EQ(prefs.GetInt("level"), 12);
  EXPECT_EQ(prefs.GetInt("min"), INT_MIN);
  EXPECT_EQ(prefs.GetInt("max"), INT_MAX);
  EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
  EXPECT_EQ(prefs.GetFloat("whole"), 3.0f);
  EXPECT_EQ(prefs.GetFloat("tiny"), -1.5e-30f);
  EXPECT_EQ(prefs.GetFloat("huge"), std::numeric_limits<float>::max());
  EXPECT_EQ(prefs.GetString("name"), "Ünïcødé \"quoted\"\nline");
  EXPECT_TRUE(prefs.HasKey("empty"));
  // A stored empty string is a value, so the default must not take its place.
  EXPECT_EQ(prefs.GetString("empty", "default"), "");
  EXPECT_EQ(log.problems(), 0);
}

TEST_F(PlayerPrefsTest, FileIsReadableJsonInInsertionOrder) {
  PlayerPrefs prefs(file_);
  prefs.SetString("zeta", "z");
  prefs.SetFloat("alpha", 2.0f);
  prefs.SetInt("mid", 5);
  prefs.SetFloat("alpha", 0.1f);  // a replaced value keeps its place; written as typed
  ASSERT_TRUE(prefs.Save());

  const std::string text = ReadRaw(file_);
  // The float is written in its short form: 0.1f widened to double would print as
  // 0.10000000149011612. Setting alpha twice leaves it second, between zeta and mid.
  EXPECT_EQ(text, "{\n  \"zeta\": \"z\",\n  \"alpha\": 0.1,\n  \"mid\": 5\n}\n");
}

TEST_F(PlayerPrefsTest, AKeyReadAsAnotherTypeGivesTheDefault) {
  {
    PlayerPrefs prefs(file_);
    prefs.SetInt("i", 4);
    prefs.SetFloat("f", 2.0f);
    prefs.SetString("s", "7");
    ASSERT_TRUE(prefs.Save());
  }
  const PlayerPrefs prefs(file_);  // the types come from the file, not from memory
  // Types are strict in both directions: an int is not widened to float, 2.0f is not accepted as
  // an int, and the string 7 is not parsed.
  EXPECT_EQ(prefs.GetFloat("i", -1), -1);
  EXPECT_EQ(prefs.GetString("i", "d"), "d");
  EXPECT_EQ(prefs.GetInt("f", -1), -1);
  EXPECT_EQ(prefs.GetString("f", "d"), "d");
  EXPECT_EQ(prefs.GetInt("s", -1), -1);
  EXPECT_EQ(prefs.GetFloat("s", -1), -1);
  EXPECT_EQ(prefs.GetInt("missing", 9), 9);
}

TEST_F(PlayerPrefsTest, SettingChangesTypeAndDeletesPersist) {
  PlayerPrefs prefs(file_);
  prefs.SetInt("k", 1);
  prefs.SetString("k", "now a string");
  EXPECT_EQ(prefs.GetInt("k", -1), -1);
  EXPECT_EQ(prefs.GetString("k"), "now a string");

  prefs.SetInt("gone", 1);
  prefs.SetInt("kept", 2);
  prefs.DeleteKey("gone");
  prefs.DeleteKey("never there");
  ASSERT_TRUE(prefs.Save());
  {
    const PlayerPrefs reloaded(file_);
    EXPECT_FALSE(reloaded.HasKey("gone"));
    EXPECT_EQ(reloaded.GetInt("kept"), 2);
  }
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("kept"));
  ASSERT_TRUE(prefs.Save());
  EXPECT_FALSE(PlayerPrefs(file_).HasKey("kept"));
}

TEST_F(PlayerPrefsTest, NonFiniteFloatIsRefused) {
  PlayerPrefs prefs(file_);
  prefs.SetFloat("speed", 1.5f);
  LogRecorder log;
  // JSON has no number for NaN or infinity. Each refused call logs one error and leaves 1.5 in
  // place, hence three errors for three values.
  for (float bad : {std::nanf(""), INFINITY, -INFINITY}) prefs.SetFloat("speed", bad);
  EXPECT_EQ(log.count(LogType::Error), 3);
  EXPECT_TRUE(log.contains(LogType::Error, "speed"));
  EXPECT_EQ(prefs.GetFloat("speed"), 1.5f);
}

TEST_F(PlayerPrefsTest, CrashDuringSaveKeepsThePreviousFile) {
  PlayerPrefs prefs(file_);
  prefs.SetInt("coins", 100);
  ASSERT_TRUE(prefs.Save());

  prefs.SetInt("coins", 250);
  // The failure applies to one write: the Save below returns false with the old file intact, and
  // the Save at the end succeeds. The store keeps 250 in memory meanwhile, so it needs no second
  // SetInt.
  engine::testing::FailNextAtomicWriteBeforeRename();
  {
    LogRecorder log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(log.contains(LogType::Error, file_.filename().string()));
  }
  {
    LogRecorder log;
    EXPECT_EQ(PlayerPrefs(file_).GetInt("coins"), 100);
    EXPECT_EQ(log.problems(), 0) << "the crash's leftover temporary is not the store";
  }

  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(PlayerPrefs(file_).GetInt("coins"), 250);
}

TEST_F(PlayerPrefsTest, MissingFileStartsEmptySilently) {
  LogRecorder log;
  const PlayerPrefs prefs(dir_ / "not" / "yet" / "prefs.json");
  EXPECT_FALSE(prefs.HasKey("anything"));
  EXPECT_EQ(log.problems(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "not"));  // loading alone writes nothing
}

TEST_F(PlayerPrefsTest, CorruptFileIsReportedKeptAsideAndReplacedOnSave) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;  // part of the logged message
  };
  // 3000000000 is above INT_MAX, 2147483647; 1e39 fits a double but not a float, whose largest
  // value is about 3.4e38; 1e400 is too large even for a double.
  const Case cases[] = {
      {"empty file", "", "line 1"},
      {"truncated", "{\"level\": 3,", "line 1"},
      {"broken on a later line", "{\n  \"a\": 1,\n  \"b\" 2\n}", "line 3"},
      {"array root", "[1, 2]", "an array"},
      {"number root", "42", "number"},
      {"boolean value", "{\"sound\": true}", "\"sound\""},
      {"null value", "{\"a\": 1, \"b\": null}", "\"b\""},
      {"nested object", "{\"a\": {\"x\": 1}}", "object"},
      {"int out of range", "{\"a\": 3000000000}", "int range"},
      {"float out of range", "{\"a\": 1e39}", "float range"},
      {"number overflow", "{\"a\": 1e400}", "overflow"},
      {"invalid UTF-8", "{\"a\": \"\xff\"}"s, "UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty folder per case keeps the name prefs.json.corrupt free; with one already there, the
    // next damaged file would be kept as prefs.json.corrupt.2.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteRaw(c.bytes);

    LogRecorder log;
    PlayerPrefs prefs(file_);
    EXPECT_EQ(log.count(LogType::Error), 1);
    EXPECT_TRUE(log.contains(LogType::Error, file_.string()));
    EXPECT_TRUE(log.contains(LogType::Error, c.problem));
    // Loading is all or nothing: a valid "a" in front of a null "b" is dropped as well.
    EXPECT_FALSE(prefs.HasKey("level") || prefs.HasKey("a") || prefs.HasKey("sound"));

    // Loading itself moves the damaged file away, byte for byte, which leaves the path free for
    // the next Save.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(ReadRaw(dir_ / "prefs.json.corrupt"), c.bytes);

    prefs.SetInt("level", 1);
    ASSERT_TRUE(prefs.Save());
    log.clear();
    EXPECT_EQ(PlayerPrefs(file_).GetInt("level"), 1);
    EXPECT_EQ(log.problems(), 0);
  }
}

TEST_F(PlayerPrefsTest, EveryCorruptFileIsKept) {
  const std::string contents[] = {"first {", "second [", "third ]"};
  for (const std::string& bytes : contents) {
    WriteRaw(bytes);
    LogRecorder log;
    PlayerPrefs prefs(file_);
    EXPECT_EQ(log.count(LogType::Error), 1);
  }
  EXPECT_EQ(ReadRaw(dir_ / "prefs.json.corrupt"), "first {");
  EXPECT_EQ(ReadRaw(dir_ / "prefs.json.corrupt.2"), "second [");
  EXPECT_EQ(ReadRaw(dir_ / "prefs.json.corrupt.3"), "third ]");
}

}  // namespace
}  // namespace engine
