/*
 * Checks how Paths::Resolve picks the persistent data folder and the asset folder from an optional
 * flag, the environment and the program's own path. The fixture gives a test its own empty folder,
 * and most expected paths are built under it. ScopedEnv changes HOME and XDG_DATA_HOME, which the
 * whole process shares, and puts them back when it goes out of scope.
 */
#include "engine/core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/asset_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, because setenv and unsetenv may
    // invalidate the pointer getenv returned. When the variable was not set, old_ stays empty and
    // the destructor removes the variable instead of leaving it empty.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  // A copy would restore the variable a second time, possibly after another scope had set it
  // again.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Symlinks in the temp path are resolved up front, since Resolve's results are compared with
    // paths under dir_ for equality.
    dir_ = fs::weakly_canonical(testing_support::ProcessTempDir("paths")) / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(PathsTest, PersistentDataPathFollowsFlagThenXdgThenHome) {
  const std::string home = (dir_ / "home").string();
  const std::string xdg = (dir_ / "xdg").string();
  struct Case {
    const char* name;
    std::optional<fs::path> flag;
    // Null leaves the variable unset, while an empty string sets it to nothing; without a flag,
    // both must fall through to HOME.
    const char* xdgDataHome;
    fs::path expected;
  };
  const Case cases[] = {
      {"flag wins over the environment", dir_ / "flagged", xdg.c_str(), dir_ / "flagged"},
      {"XDG_DATA_HOME when no flag", std::nullopt, xdg.c_str(), dir_ / "xdg" / "stretchy"},
      {"HOME when XDG_DATA_HOME is unset", std::nullopt, nullptr,
       dir_ / "home" / ".local" / "share" / "stretchy"},
      {"an empty XDG_DATA_HOME is ignored", std::nullopt, "",
       dir_ / "home" / ".local" / "share" / "stretchy"},
      {"a relative XDG_DATA_HOME is ignored", std::nullopt, "relative/xdg",
       dir_ / "home" / ".local" / "share" / "stretchy"},
      {"an empty flag counts as absent", fs::path(), xdg.c_str(), dir_ / "xdg" / "stretchy"},
  };
  ScopedEnv homeEnv("HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(Paths::Resolve(c.flag, nullptr).persistentDataPath, c.expected);
  }
}

TEST_F(PathsTest, RelativeFlagIsMadeAbsolute) {
  const Paths paths = Paths::Resolve(fs::path("some/data"), nullptr);
  EXPECT_TRUE(paths.persistentDataPath.is_absolute());
  EXPECT_EQ(paths.persistentDataPath, fs::weakly_canonical(fs::current_path() / "some/data"));
}

TEST_F(PathsTest, DataPathPrefersAnInstallTreeWithAssets) {
  // <prefix>/bin/stretchy beside <prefix>/share/stretchy/assets.
  const fs::path exe = dir_ / "prefix" / "bin" / "stretchy";
  // Just the folders are made, not the program file: Resolve must find prefix/share/stretchy from
  // prefix/bin/stretchy although no program exists there.
  fs::create_directories(exe.parent_path());
  const fs::path share = dir_ / "prefix" / "share" / "stretchy";
  fs::create_directories(share);

  const fs::path source = fs::weakly_canonical(STRETCHY_SOURCE_DIR);
  EXPECT_EQ(Paths::Resolve(std::nullopt, exe.c_str()).dataPath, source)
      << "a share folder without assets is not an install";

  fs::create_directories(share / "assets");
  const Paths installed = Paths::Resolve(std::nullopt, exe.c_str());
  EXPECT_EQ(installed.dataPath, share);
  EXPECT_EQ(installed.assetsPath, share / "assets");
  EXPECT_EQ(installed.streamingAssetsPath, share / "assets" / "StreamingAssets");

  // Run without a folder in argv0 (found on PATH): the test binary's own install tree has no
  // share/stretchy, so the source tree is used.
  EXPECT_EQ(Paths::Resolve(std::nullopt, "stretchy").dataPath, source);
}

}  // namespace
}  // namespace engine
