#include "services/statistics/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvane::Statistics {
namespace {

// A function from a lambda, counting its evaluations.
class Function final : public IFunction {
 public:
  explicit Function(std::function<double(double)> f) : f_(std::move(f)) {}
  double Evaluate(double x) const override {
    ++calls;
    return f_(x);
  }
  mutable int calls = 0;

 private:
  std::function<double(double)> f_;
};

// A distribution that replays a fixed list of values.
class Replay final : public IDistribution {
 public:
  explicit Replay(std::vector<double> values) : values_(std::move(values)) {}
  double Sample(Rand64& /*random*/) const override { return values_[next_++ % values_.size()]; }

 private:
  std::vector<double> values_;
  mutable std::size_t next_ = 0;
};

TEST(Integrate, TrapezoidOnEquallySpacedPoints) {
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double xMin;
    double xMax;
    int points;
    double expected;
  };
  const Case cases[] = {
      {"constant, 2 points", [](double) { return 1.0; }, 0, 1, 2, 1},
      {"constant, 1 point", [](double) { return 1.0; }, 0, 1, 1, 0},
      {"constant, 0 points", [](double) { return 1.0; }, 0, 1, 0, 0},
      {"constant, negative count", [](double) { return 1.0; }, 0, 1, -3, 0},
      {"reversed interval", [](double) { return 1.0; }, 1, 0, 5, -1},
      {"linear is exact", [](double x) { return x; }, 0, 2, 3, 2},
      // Trapezoids over x^2 on 0, 0.5, 1: (0 + 2 * 0.25 + 1) * 0.5 / 2, above the exact 1/3.
      {"square, 3 points", [](double x) { return x * x; }, 0, 1, 3, 0.375},
      {"square, many points", [](double x) { return x * x; }, 0, 1, 10001, 1.0 / 3},
  };
  for (const Case& c : cases) {
    const Function f(c.f);
    EXPECT_NEAR(Statistics::Integrate(f, c.xMin, c.xMax, c.points), c.expected, 1e-8) << c.name;
  }
}

TEST(CalcProbabilityDensityAmounts, MomentsOfAnUnnormalisedDensity) {
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double xMin;
    double xMax;
    int points;
    double area;
    double average;
    double variance;
  };
  const Case cases[] = {
      // Height 2 on [1, 3]: trapezoids on 1, 2, 3 give spread 2 * (1 + 0) / 2 * 2 = 2 over area 4.
      {"flat, 3 points", [](double) { return 2.0; }, 1, 3, 3, 4, 2, 0.5},
      {"flat, many points", [](double) { return 2.0; }, 1, 3, 20001, 4, 2, 1.0 / 3},
      // Triangle x on [0, 1]: area 1/2, mean 2/3, variance 1/18.
      {"triangle", [](double x) { return x; }, 0, 1, 20001, 0.5, 2.0 / 3, 1.0 / 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Function f(c.f);
    double area = 0;
    double average = 0;
    double variance = 0;
    Statistics::CalcProbabilityDensityAmounts(area, average, variance, f, c.xMin, c.xMax,
                                              c.points);
    EXPECT_NEAR(area, c.area, 1e-8);
    EXPECT_NEAR(average, c.average, 1e-8);
    EXPECT_NEAR(variance, c.variance, 1e-8);
    EXPECT_EQ(f.calls, 2 * c.points);
  }
}

TEST(CalcProbabilityDensityAmounts, NoAreaGivesUndefinedMoments) {
  const Function one([](double) { return 1.0; });
  const Function zero([](double) { return 0.0; });
  struct Case {
    const char* name;
    const IFunction& f;
    int points;
  };
  const Case cases[] = {{"one point", one, 1}, {"zero density", zero, 10}};
  for (const Case& c : cases) {
    double area = -1;
    double average = 0;
    double variance = 0;
    Statistics::CalcProbabilityDensityAmounts(area, average, variance, c.f, 0, 1, c.points);
    EXPECT_EQ(area, 0) << c.name;
    EXPECT_TRUE(std::isnan(average)) << c.name;
    EXPECT_TRUE(std::isnan(variance)) << c.name;
  }
}

TEST(SampleProbabilityDensityAmounts, PopulationMomentsOfDraws) {
  const Replay replay({1, 2, 3, 6});
  Rand64 random(1);
  double average = 0;
  double variance = 0;
  Statistics::SampleProbabilityDensityAmounts(average, variance, replay, random, 4);
  EXPECT_DOUBLE_EQ(average, 3);
  EXPECT_DOUBLE_EQ(variance, 3.5);
}

TEST(SampleProbabilityDensityAmounts, MomentsOfAFloatRange) {
  const std::vector<float> samples{100, 1, 2, 3, 6, -100};
  struct Case {
    int offset;
    int count;
    float average;
    float variance;
  };
  const Case cases[] = {{1, 4, 3, 3.5f}, {2, 1, 2, 0}, {0, 6, 2, 3337.6667f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    float average = 0;
    float variance = 0;
    Statistics::SampleProbabilityDensityAmounts(average, variance, samples, c.offset, c.count);
    EXPECT_FLOAT_EQ(average, c.average);
    EXPECT_FLOAT_EQ(variance, c.variance);
  }
}

TEST(SampleProbabilityDensityAmounts, RangeOutsideTheSamplesIsRejected) {
  const std::vector<float> samples{1, 2, 3};
  float average = 0;
  float variance = 0;
  const std::pair<int, int> ranges[] = {{2, 2}, {-1, 1}, {0, -1}, {4, 0}};
  for (const auto& [offset, count] : ranges) {
    EXPECT_THROW(
        Statistics::SampleProbabilityDensityAmounts(average, variance, samples, offset, count),
        std::out_of_range)
        << offset << " " << count;
  }
}

class DumpFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("stats-dump-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
  const Function identity_{[](double x) { return x; }};
  const Function seven_{[](double) { return 7.0; }};
};

TEST_F(DumpFunctionsTest, WritesOneLinePerPointToTheNamedFile) {
  const auto path = dir_ / "dump.csv";
  ASSERT_TRUE(Statistics::DumpFunctions(identity_, seven_, 0, 1, 3, path.string()));
  EXPECT_EQ(Read(path), "0, 0, 7\n0.5, 0.5, 7\n1, 1, 7\n");
}

TEST_F(DumpFunctionsTest, ReplacesAnOldFileAndHandlesOnePoint) {
  const auto path = dir_ / "dump.csv";
  std::ofstream(path) << "old content that is longer\n";
  ASSERT_TRUE(Statistics::DumpFunctions(identity_, seven_, 2, 5, 1, path.string()));
  EXPECT_EQ(Read(path), "2, 2, 7\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "dump.csv.tmp"));
}

TEST_F(DumpFunctionsTest, ReportsAFolderThatDoesNotExist) {
  EXPECT_FALSE(
      Statistics::DumpFunctions(identity_, seven_, 0, 1, 3, (dir_ / "missing" / "a.csv").string()));
}

}  // namespace
}  // namespace Orvane::Statistics
