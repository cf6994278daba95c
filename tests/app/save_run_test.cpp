// The player's progress across runs of the real executable: saves that cannot be read, and what a
// run leaves behind for the next one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/file_io.h"
#include "run_stretchy.h"
#include "saved_progress.h"

namespace {

class SaveRunTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("stretchy-test-save-" + std::to_string(getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    std::ifstream in(dir / "report.json");
    return nlohmann::json::parse(in)["levels"].at(0)["index"].get<int>();
  }
  std::string Bytes(const std::string& name) const { return engine::ReadFile(data / name).value_or("<missing>"); }
};

}  // namespace

TEST_F(SaveRunTest, TemporariesOfAKilledSaveAreGoneAtTheNextStart) {
  ASSERT_EQ(Autoplay(2).exitCode, 0);
  // The first two would be written over by this run's own saves anyway; the third is of a file
  // this run never saves.
  const char* leftovers[] = {"user_data.txt.tmp", "prefs.json.tmp", "settings_v0.json.tmp"};
  for (const char* leftover : leftovers) ASSERT_TRUE(engine::WriteFileAtomic(data / leftover, "half a save"));

  const auto r = Autoplay(1);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(FirstPlayedIndex(), 2) << "the whole save was read";
  for (const char* leftover : leftovers) EXPECT_FALSE(std::filesystem::exists(data / leftover)) << leftover;
}

TEST_F(SaveRunTest, ASaveThatDoesNotDecodeIsKeptAsideAndPlayStartsAfresh) {
  const char* records[] = {
      R"({"level":4,"killCount":1e400})",  // a number no double holds
      R"({"level":4,)",
  };
  for (const char* record : records) {
    SCOPED_TRACE(record);
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    const std::string spoiled = app_test::ScrambledSave(record);
    ASSERT_TRUE(engine::WriteFileAtomic(data / "user_data.txt", spoiled));

    const auto first = Autoplay(1);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(FirstPlayedIndex(), 0);
    EXPECT_EQ(Bytes("user_data.txt.corrupt"), spoiled) << "the player's bytes survive";
    UserData saved;
    ASSERT_TRUE(app_test::ReadSavedProgress(data, saved)) << "a new record replaced it";
    EXPECT_EQ(saved.level, 1);

    const auto second = Autoplay(1);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(FirstPlayedIndex(), 1) << "the next start goes on from the new record";
    EXPECT_FALSE(std::filesystem::exists(data / "user_data.txt.corrupt.2"));
  }
}
