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
  EXPECT_EQ(RunSelfTests(out), 0) << out.str();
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

TEST(Rand64SelfTest, WritesAverageAndFilledBins) {
  std::ostringstream out;
  EXPECT_TRUE(Rand64::Test(out));
  EXPECT_TRUE(std::regex_match(out.str(), std::regex(R"(Average: 0\.[0-9]+ filled=[0-9]+\n)")))
      << out.str();
}

}  // namespace
}  // namespace Orvane::Statistics
