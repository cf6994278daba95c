#include "services/statistics/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace Orvane::Statistics {
namespace {

TEST(FormatNumber, UsesShortestRoundTripInDefaultDecimalForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.3989422804014327, "0.3989422804014327"},
      {-0.34657359027997264, "-0.34657359027997264"},
      {100000000.0, "100000000"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1.5e20, "1.5E+20"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e-5, "1E-05"},
      {-8.677007020080191e-18, "-8.677007020080191E-18"},
      {1e-300, "1E-300"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.value), c.text) << c.text;
  }
}

}  // namespace
}  // namespace Orvane::Statistics
