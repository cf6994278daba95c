// The same assets, flags and seed give the same run: two headless autoplay runs of a level end
// with the same report and the same state hash, and another seed changes the hash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "run_stretchy.h"

namespace {

struct Outcome {
  nlohmann::json report;
  std::string printedHash;
};

// Two seconds of autoplay: a few enemies are down and ragdolls are still moving, so the final
// state is a busy one and not the next level's fresh start.
Outcome PlayLevel(const std::string& level, unsigned seed, const std::string& tag) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("stretchy-test-det-" + tag + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const app_test::CommandResult r =
      app_test::RunStretchy("--headless --autoplay --seconds 2 --state-hash --level Levels/" + level + " --seed " +
                            std::to_string(seed) + " --data-dir " + dir.string() + " --report " +
                            (dir / "report.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  Outcome run;
  std::smatch m;
  if (std::regex_search(r.output, m, std::regex("stretchy: state hash ([0-9a-f]{16})\n"))) run.printedHash = m[1];
  std::ifstream in(dir / "report.json");
  run.report = nlohmann::json::parse(in, nullptr, false);
  std::filesystem::remove_all(dir);
  return run;
}

class DeterminismTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeterminismTest, TheSameSeedPlaysTheSameRun) {
  const Outcome first = PlayLevel(GetParam(), 7, "a");
  const Outcome second = PlayLevel(GetParam(), 7, "b");
  ASSERT_TRUE(first.report.contains("levels")) << first.report.dump();
  ASSERT_EQ(first.report["levels"].size(), 1u) << "the run ends inside the level";
  EXPECT_GT(first.report["levels"][0]["kills"].get<int>(), 0) << "the bot has struck by then";
  EXPECT_EQ(first.report, second.report);
  EXPECT_EQ(first.printedHash, first.report["stateHash"]) << "the printed hash is the report's";
  EXPECT_EQ(first.printedHash, second.printedHash);
}

// On a first launch the seed draws the A/B groups, and it feeds the generators of the fist's
// trembling and of every shake: the punches land elsewhere and the bodies end elsewhere.
TEST_P(DeterminismTest, AnotherSeedGivesAnotherHash) {
  const Outcome one = PlayLevel(GetParam(), 1, "s1");
  const Outcome two = PlayLevel(GetParam(), 2, "s2");
  ASSERT_EQ(one.printedHash.size(), 16u);
  ASSERT_EQ(two.printedHash.size(), 16u);
  EXPECT_NE(one.printedHash, two.printedHash);
}

INSTANTIATE_TEST_SUITE_P(Levels, DeterminismTest, ::testing::Values("level_015", "level_016"));

}  // namespace
