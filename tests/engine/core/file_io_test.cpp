/*
 * Checks atomic file writes, whole-file reads, the removal of leftover temporaries and the line
 * appender on a real directory. A write fills a temporary at AtomicWriteTempPath and then renames
 * it over the target, so the tests look at both paths after a success, after an injected failure
 * and, through a hook, around each step. The fault and the hook are set globally, not per call:
 * the fault is used up by the next write, while the hook stays until an empty one replaces it.
 */
#include "engine/core/file_io.h"

#include "engine/core/line_appender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "tests/support/asset_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FileIoTest : public ::testing::Test {
 protected:
  // The directory is wiped and created anew, so files left by a run that was stopped cannot change
  // a result.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testing_support::ProcessTempDir("file_io") / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(FileIoTest, WritesReplaceTheWholeContentByteForByte) {
  const fs::path file = dir_ / "a" / "b" / "data.bin";  // folders do not exist yet
  // The s suffix on the second entry keeps its leading NUL: a plain literal turned into a
  // std::string would end there and be empty.
  const std::string contents[] = {
      "a long first content that is longer than the next one",
      "\0\x01\xff\r\n\x1a tail"s,  // NUL, high bytes and CR LF survive unchanged
      "short",                     // nothing of the longer content is left behind
      "",
  };
  // Each content is written over the one before it. The empty one at the end must read back as an
  // existing empty file, which differs from the nullopt of a missing file.
  for (const std::string& bytes : contents) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(file, bytes, &error)) << error;
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_FALSE(fs::exists(AtomicWriteTempPath(file)));
  }
}

TEST_F(FileIoTest, CrashBeforeRenameKeepsOldContentAndLaterWritesRecover) {
  const fs::path file = dir_ / "prefs.json";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));

  // Armed directly before the write it is meant for, since it hits whichever atomic write comes
  // next.
  testing::FailNextAtomicWriteBeforeRename();
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(file, "new and longer", &error));
  EXPECT_NE(error.find(AtomicWriteTempPath(file).string()), std::string::npos) << error;
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(ReadFile(AtomicWriteTempPath(file)), "new and longer");  // the crash's leftover

  // The fault is one-shot, and the stale temporary neither blocks nor leaks into the next write.
  ASSERT_TRUE(WriteFileAtomic(file, "next"));
  EXPECT_EQ(ReadFile(file), "next");
  EXPECT_FALSE(fs::exists(AtomicWriteTempPath(file)));
}

TEST_F(FileIoTest, CrashOnFirstWriteLeavesNoTarget) {
  const fs::path file = dir_ / "fresh.txt";
  testing::FailNextAtomicWriteBeforeRename();
  EXPECT_FALSE(WriteFileAtomic(file, "content"));
  EXPECT_FALSE(fs::exists(file));
  // With no earlier content to keep, a failed first write must look like a file that was never
  // there, not like an empty one.
  EXPECT_FALSE(ReadFile(file).has_value());
}

TEST_F(FileIoTest, FailedWritesNameThePathAndLeaveNothingBehind) {
  // The target's folder is a file: creating the folder fails.
  const fs::path blocker = dir_ / "blocker";
  ASSERT_TRUE(WriteFileAtomic(blocker, "i am a file"));
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(blocker / "inside.txt", "x", &error));
  EXPECT_NE(error.find(blocker.string()), std::string::npos) << error;
  EXPECT_EQ(ReadFile(blocker), "i am a file");

  // The target is a non-empty folder: the rename fails after the temporary was written.
  const fs::path folder = dir_ / "folder";
  fs::create_directories(folder / "child");
  error.clear();
  EXPECT_FALSE(WriteFileAtomic(folder, "x", &error));
  EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(folder / "child"));
  // A failure the writer notices itself cleans up its temporary, unlike the simulated crash above,
  // which leaves it on disk.
  EXPECT_FALSE(fs::exists(AtomicWriteTempPath(folder)));
}

// A kill at any point of a write leaves the target whole: the hook sees the disk at every point
// a crash test can stop the process.
TEST_F(FileIoTest, EveryStepOfAWriteLeavesTheOldOrTheNewContent) {
  const fs::path file = dir_ / "sub" / "save.txt";
  ASSERT_TRUE(WriteFileAtomic(file, "old content"));
  // The target is optional because ReadFile gives nullopt for a missing file; such a gap would
  // match neither the old nor the new content and fail the comparison.
  struct Seen {
    AtomicWriteStep step;
    bool after;
    std::optional<std::string> target;
  };
  std::vector<Seen> seen;
  testing::SetAtomicWriteHook([&](AtomicWriteStep step, bool after, const fs::path& f) {
    EXPECT_EQ(f, file);
    seen.push_back({step, after, ReadFile(file)});
  });
  const bool written = WriteFileAtomic(file, "new");
  // The hook is cleared before the first ASSERT, which returns from the test on failure: a hook
  // left set would refer to locals that are gone when a later test writes.
  testing::SetAtomicWriteHook({});
  ASSERT_TRUE(written);

  ASSERT_EQ(seen.size(), 2u * kAtomicWriteStepCount);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // The hook runs before and after each step, so calls come in pairs: call 5 is step 2 (5 / 2)
    // and, being odd, its "after" half. This needs the enum to count from 0 in the order the steps
    // run.
    const auto step = static_cast<AtomicWriteStep>(i / 2);
    SCOPED_TRACE(std::string(seen[i].after ? "after " : "before ") + AtomicWriteStepName(step));
    EXPECT_EQ(seen[i].step, step);
    EXPECT_EQ(seen[i].after, i % 2 == 1);
    // The content may change at one point only: "before Rename" still sees the old text, "after
    // Rename" and every later step the new one.
    const bool renamed = step > AtomicWriteStep::Rename || (step == AtomicWriteStep::Rename && seen[i].after);
    EXPECT_EQ(seen[i].target, renamed ? "new" : "old content");
  }
}

TEST_F(FileIoTest, UnfinishedWritesOfAKilledRunAreRemovedAndNothingElse) {
  const fs::path save = dir_ / "user_data.txt";
  ASSERT_TRUE(WriteFileAtomic(save, "old"));
  testing::FailNextAtomicWriteBeforeRename();  // as a kill just before the rename would
  EXPECT_FALSE(WriteFileAtomic(save, "new"));
  // A finished file that merely has the temporary's ending counts as unfinished too, so no real
  // data may be stored under such a name.
  ASSERT_TRUE(WriteFileAtomic(dir_ / "prefs.json.tmp", "{"));
  ASSERT_TRUE(WriteFileAtomic(dir_ / "logs" / "old.tmp", "kept: only the folder itself is searched"));
  ASSERT_TRUE(WriteFileAtomic(dir_ / "notes.txt", "kept"));
  // A folder whose name has that ending must survive, because only files are removed.
  fs::create_directories(dir_ / "folder.tmp");

  std::vector<fs::path> removed = RemoveUnfinishedWrites(dir_);
  // Sorted because the order in which a directory lists its entries is not specified.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<fs::path>{dir_ / "prefs.json.tmp", AtomicWriteTempPath(save)}));
  EXPECT_FALSE(fs::exists(AtomicWriteTempPath(save)));
  EXPECT_EQ(ReadFile(save), "old");
  for (const char* kept : {"logs/old.tmp", "notes.txt", "folder.tmp"}) EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
  EXPECT_TRUE(RemoveUnfinishedWrites(dir_ / "missing").empty());
}

TEST_F(FileIoTest, ALineAppendedAfterATornLineStartsOnAFreshLine) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file yet
    const char* after;                  // after appending two records
  };
  const Case cases[] = {
      {"no file yet", std::nullopt, "{\"c\":3}\n{\"d\":4}\n"},
      {"empty file", "", "{\"c\":3}\n{\"d\":4}\n"},
      {"whole lines", "{\"a\":1}\n", "{\"a\":1}\n{\"c\":3}\n{\"d\":4}\n"},
      {"torn last line", "{\"a\":1}\n{\"b\":", "{\"a\":1}\n{\"b\":\n{\"c\":3}\n{\"d\":4}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "logs" / "records.jsonl";
    // Removing the whole folder gives the "no file yet" case neither file nor folder, so Open has
    // to create both.
    fs::remove_all(dir_ / "logs");
    if (c.before) {
      ASSERT_TRUE(WriteFileAtomic(file, *c.before));
    }
    LineAppender out;
    std::string error;
    ASSERT_TRUE(out.Open(file, &error)) << error;
    // Append is given the bare record and adds the newline itself. In the torn case the broken
    // bytes stay as a line of their own, and the first record starts after them.
    EXPECT_TRUE(out.Append("{\"c\":3}"));
    EXPECT_TRUE(out.Append("{\"d\":4}"));
    out.Close();
    EXPECT_EQ(ReadFile(file), c.after);
  }
}

TEST_F(FileIoTest, AppendingToAFullDeviceFailsWithTheReason) {
  LineAppender out;
  std::string error;
  // On Linux /dev/full opens normally and fails every write with "no space left". Append must
  // therefore hand its bytes to the system before it returns; if they stayed in a buffer, it would
  // report success.
  ASSERT_TRUE(out.Open("/dev/full", &error)) << error;
  EXPECT_FALSE(out.Append("{}", &error));
  EXPECT_EQ(error, "cannot write '/dev/full': No space left on device");
  out.Close();
  EXPECT_FALSE(out.Append("{}", &error)) << "closed";

  ASSERT_TRUE(WriteFileAtomic(dir_ / "blocker", "a file where a folder should be"));
  // The same appender is opened again after Close, this time below a regular file, and the error
  // must name the full path.
  EXPECT_FALSE(out.Open(dir_ / "blocker" / "x.jsonl", &error));
  EXPECT_NE(error.find((dir_ / "blocker" / "x.jsonl").string()), std::string::npos) << error;
}

TEST_F(FileIoTest, ReadingAMissingFileReportsThePath) {
  const fs::path file = dir_ / "missing.txt";
  std::string error;
  EXPECT_FALSE(ReadFile(file, &error).has_value());
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
