#include "services/statistics/modified_exponential_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/statistics/statistics.h"

namespace Orvane::Statistics {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Measured {
  double average;
  double sd;
};

Measured Measure(const IFunction& f, double xMax, int points) {
  double area = 0;
  double average = 0;
  double variance = 0;
  Statistics::CalcProbabilityDensityAmounts(area, average, variance, f, 0, xMax, points);
  return {average, std::sqrt(variance)};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ModifiedExponentialFunction, RejectsParametersThatAreNotPositive) {
  struct Case {
    double a;
    double b;
    double c;
  };
  const Case cases[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {-1, 1, 1}, {1, -2, 1}, {kNaN, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
    try {
      ModifiedExponentialFunction(c.a, c.b, c.c);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "a, b, c must > 0");
    }
  }
}

TEST(ModifiedExponentialFunction, EvaluatesStretchedExponential) {
  const ModifiedExponentialFunction f(0.5, 2, 3);
  EXPECT_DOUBLE_EQ(f.Evaluate(0), 3);
  EXPECT_DOUBLE_EQ(f.Evaluate(1), 3 * std::exp(-0.5));
  EXPECT_DOUBLE_EQ(f.Evaluate(2), 3 * std::exp(-2.0));
}

TEST(Approximate, ReturnsNoneWithoutPassesOrForImpossibleTargets) {
  struct Case {
    const char* name;
    double average;
    double variance;
    int iteration;
    double xMax;
    int points;
  };
  const Case cases[] = {
      {"no passes", 1, 1, 0, 50, 1001},          {"negative passes", 1, 1, -2, 50, 1001},
      {"zero mean", 0, 1, 5, 50, 1001},          {"negative variance", 1, -1, 5, 50, 1001},
      {"empty interval", 1, 1, 5, 0, 1001},      {"one point", 1, 1, 5, 50, 1},
      {"NaN mean", kNaN, 1, 5, 50, 1001},
  };
  for (const Case& c : cases) {
    std::ostringstream log;
    EXPECT_FALSE(ModifiedExponentialFunction::Approximate(c.average, c.variance, c.iteration, 1,
                                                          c.xMax, c.points, &log))
        << c.name;
    EXPECT_EQ(log.str(), "") << c.name;
  }
}

TEST(Approximate, OnePassReturnsTheStartAndLogsItsLine) {
  std::ostringstream log;
  const auto f = ModifiedExponentialFunction::Approximate(2, 1, 1, 1, 60, 6001, &log);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->a(), 0.5);
  EXPECT_DOUBLE_EQ(f->b(), 1);
  EXPECT_DOUBLE_EQ(f->c(), 1);
  const auto lines = Lines(log.str());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("0\tsd1=", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" sd=1 avg=2\ta=0.5 b=1 E="), std::string::npos) << lines[0];
}

TEST(Approximate, ConvergesOnReachableTargets) {
  struct Case {
    double average;
    double variance;
    double k;
    int iteration;
  };
  // Standard deviations from 0.6 to 3 times the mean: flatter and heavier-tailed than exponential.
  const Case cases[] = {
      {1, 1, 1, 10},   {1, 0.5, 1, 20},  {2, 1.44, 1, 30}, {1, 4, 1, 20},
      {0.5, 2.25, 1, 30}, {1, 0.5, 0.5, 60}, {3, 20, 0.5, 60},
  };
  constexpr double kXMax = 100;
  constexpr int kPoints = 4001;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "average " << c.average << " variance " << c.variance
                                    << " k " << c.k);
    std::ostringstream log;
    const auto f = ModifiedExponentialFunction::Approximate(c.average, c.variance, c.iteration,
                                                            c.k, kXMax, kPoints, &log);
    ASSERT_TRUE(f);
    const Measured m = Measure(*f, kXMax, kPoints);
    EXPECT_NEAR(m.average, c.average, 1e-6 * c.average);
    EXPECT_NEAR(m.sd, std::sqrt(c.variance), 1e-6 * c.average);
    EXPECT_EQ(Lines(log.str()).size(), static_cast<std::size_t>(c.iteration));
  }
}

TEST(Approximate, NarrowerThanFlatStaysPositiveAndNeverWorsens) {
  // sd below mean / sqrt(3) cannot be reached; the fit must still keep a and b valid.
  std::ostringstream log;
  const auto f = ModifiedExponentialFunction::Approximate(2, 0.25, 40, 1, 20, 2001, &log);
  ASSERT_TRUE(f);
  EXPECT_GT(f->a(), 0);
  EXPECT_GT(f->b(), 1);
  EXPECT_TRUE(std::isfinite(f->a()));
  double previous = std::numeric_limits<double>::infinity();
  for (const std::string& line : Lines(log.str())) {
    const double e = std::stod(line.substr(line.rfind(" E=") + 3));
    EXPECT_LE(e, previous) << line;
    previous = e;
  }
}

}  // namespace
}  // namespace Orvane::Statistics
