#include "services/statistics/self_tests.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "services/statistics/rand64.h"

namespace Orvane::Statistics {
namespace {

TEST(RunSelfTests, EveryTestPassesAndReportsInOrder) {
  std::ostringstream out;
  EXPECT_EQ(RunSelfTests(out), 0) << out.str();  // a failed test's line names its seed
  const std::string text = out.str();
  std::size_t at = 0;
  for (const char* marker :
       {"[ExponentialDistribution Test]\n", "ExponentialDistribution: passed\n",
        "[NormalDistribution Test]\n", "NormalDistribution: passed\n",
        "[LogNormalDistribution Test]\n", "LogNormalDistribution: passed\n",
        "[GammaDistribution Test]\n", "GammaDistribution: passed\n", "Average: ",
        "Rand64: passed\n"}) {
    const auto found = text.find(marker, at);
    ASSERT_NE(found, std::string::npos) << marker;
    at = found;
  }
}

TEST(RunSelfTests, AReplaySeedStandsInForTheClockSoAFailureCanBeReplayed) {
  std::ostringstream first, second;
  EXPECT_EQ(RunSelfTests(first, 0x9E3779B97F4A7C15), 0) << first.str();
  EXPECT_EQ(Rand64::lastClockSeed(), 0x9E3779B97F4A7C15u);
  EXPECT_EQ(RunSelfTests(second, 0x9E3779B97F4A7C15), 0);
  EXPECT_EQ(first.str(), second.str()) << "the same draws, table for table";
  Rand64 afterwards;
  EXPECT_NE(Rand64::lastClockSeed(), 0x9E3779B97F4A7C15u) << "the clock is back once the run ends";
}

TEST(Rand64SelfTest, WritesAverageAndFilledBins) {
  std::ostringstream out;
  EXPECT_TRUE(Rand64::Test(out)) << "clock seed " << Rand64::lastClockSeed() << ":\n" << out.str();
  EXPECT_TRUE(std::regex_match(out.str(), std::regex(R"(Average: 0\.[0-9]+ filled=[0-9]+\n)")))
      << out.str();
}

}  // namespace
}  // namespace Orvane::Statistics
