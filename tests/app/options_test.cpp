/*
 * Checks how ParseOptions turns an argument list into typed options or an error text, and that the
 * usage text is evenly laid out. A call returns the options and the error together, and an empty
 * error means success, so the tests run in-process without starting the game. Error texts are
 * compared whole, so rewording a message means changing its case here too.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using app::ParseOptions;

TEST(OptionsTest, GoodCommandLines) {
  // Mixes both spellings of a value, "--frames 600" as two arguments and "--seconds=2.5" as one.
  const auto r = ParseOptions({"--headless", "--frames", "600", "--seconds=2.5", "--fps", "30",
                               "--seed", "42", "--data-dir", "/tmp/x", "--development", "--state-hash"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_TRUE(r.options.development);
  EXPECT_TRUE(r.options.stateHash);
  EXPECT_FALSE(ParseOptions({}).options.stateHash);
  EXPECT_EQ(*r.options.frames, 600);
  EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
  EXPECT_DOUBLE_EQ(r.options.fps, 30);
  EXPECT_EQ(*r.options.seed, 42u);
  EXPECT_EQ(*r.options.dataDir, "/tmp/x");
  EXPECT_DOUBLE_EQ(ParseOptions({}).options.fps, 60) << "the default headless rate";
  EXPECT_TRUE(r.options.fixedClock) << "an explicit rate fixes the frame clock in a window too";
  EXPECT_FALSE(ParseOptions({}).options.fixedClock);
}

TEST(OptionsTest, BadCommandLinesNameTheFlag) {
  struct Case {
    std::vector<std::string> args;
    std::string expectedError;
  };
  // Several cases sit just past a limit: 10001 is one above the highest rate and 4294967296 one
  // above the largest 32-bit seed. "1e-300" is positive yet below 1, "5x" starts with a valid
  // number, and "nan" fails every ordered comparison, so a plain "less than 0" test would let it
  // through.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--frames"}, "--frames expects a value N"},
      {{"--frames", "ten"}, "--frames expects a whole number >= 0, got 'ten'"},
      {{"--frames", "-1"}, "--frames expects a whole number >= 0, got '-1'"},
      {{"--frames", "5x"}, "--frames expects a whole number >= 0, got '5x'"},
      {{"--seconds", "nan"}, "--seconds expects a number of seconds >= 0, got 'nan'"},
      {{"--fps", "0"}, "--fps expects a frame rate in [1, 10000], got '0'"},
      {{"--fps", "1e-300"}, "--fps expects a frame rate in [1, 10000], got '1e-300'"},
      {{"--fps", "10001"}, "--fps expects a frame rate in [1, 10000], got '10001'"},
      {{"--seed", "4294967296"}, "--seed expects a whole number in [0, 4294967295], got '4294967296'"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--data-dir="}, "--data-dir must not be empty"},
      {{"--selftest", "physics"}, "--selftest knows only 'statistics', got 'physics'"},
      {{"--low-memory-at", "0"}, "--low-memory-at expects a frame number >= 1, got '0'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(ParseOptions(c.args).error, c.expectedError);
  }
}

TEST(OptionsTest, CrashAtWriteNamesAPointOfTheCrashSafeWrite) {
  using engine::AtomicWriteStep;
  struct Good {
    const char* value;
    AtomicWriteStep step;
    bool after;
    long long write;
  };
  // A value splits into side, step and count: "after-write:12" gives after = true, step Write and
  // write 12. Without a suffix the count is 1, and a step's own hyphen, as in "create-folder",
  // must survive the split.
  const Good good[] = {
      {"before-rename", AtomicWriteStep::Rename, false, 1},
      {"after-write:12", AtomicWriteStep::Write, true, 12},
      {"before-create-folder:1", AtomicWriteStep::CreateFolder, false, 1},
      {"after-sync-folder", AtomicWriteStep::SyncFolder, true, 1},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.value);
    const auto r = ParseOptions({"--crash-at-write", g.value});
    ASSERT_EQ(r.error, "");
    // Has to stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(r.options.crashAtWrite);
    EXPECT_EQ(r.options.crashAtWrite->step, g.step);
    EXPECT_EQ(r.options.crashAtWrite->after, g.after);
    EXPECT_EQ(r.options.crashAtWrite->write, g.write);
  }
  EXPECT_FALSE(ParseOptions({}).options.crashAtWrite) << "no crash point unless asked";
  for (const char* bad : {"rename", "during-rename", "before-", "before-fsync", "after-write:0", "after-write:",
                          "after-write:x", "before-rename:-2"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseOptions({"--crash-at-write", bad}).error,
              std::string("--crash-at-write expects before-STEP or after-STEP and an optional :N >= 1, got '") + bad + "'");
  }
}

TEST(OptionsTest, HelpTextsStartInOneColumn) {
  std::istringstream usage(app::UsageText());
  std::set<std::size_t> columns;
  int flags = 0;
  for (std::string line; std::getline(usage, line);) {
    // Just the lines that introduce a flag count; headings and continuation lines are skipped.
    if (line.rfind("  --", 0) != 0) continue;
    ++flags;
    // Searching from index 2 passes over the indent. In "  --fps N   text" the single space before
    // N doesn't match, the gap is found at 9, and the help text starts in column 12.
    const std::size_t gap = line.find("  ", 2);  // a flag and its value are one word apart
    ASSERT_NE(gap, std::string::npos) << line;
    columns.insert(line.find_first_not_of(' ', gap));
  }
  // Keeps the column check from passing on a handful of lines if the usage format changes and the
  // filter stops matching.
  EXPECT_GT(flags, 20);
  EXPECT_EQ(columns.size(), 1u) << app::UsageText();
}
