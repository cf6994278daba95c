#include "engine/core/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / "file_io" / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(FileIoTest, WritesReplaceTheWholeContentByteForByte) {
  const fs::path file = dir_ / "a" / "b" / "data.bin";  // folders do not exist yet
  const std::string contents[] = {
      "a long first content that is longer than the next one",
      "\0\x01\xff\r\n\x1a tail"s,  // NUL, high bytes and CR LF survive unchanged
      "short",                     // nothing of the longer content is left behind
      "",
  };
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
  EXPECT_FALSE(fs::exists(AtomicWriteTempPath(folder)));
}

TEST_F(FileIoTest, ReadingAMissingFileReportsThePath) {
  const fs::path file = dir_ / "missing.txt";
  std::string error;
  EXPECT_FALSE(ReadFile(file, &error).has_value());
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
