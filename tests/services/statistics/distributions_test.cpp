/*
 * Checks the distribution classes against closed-form densities, parameter formulas and sampled
 * moments, then checks the text and result of their self-tests. Tables hold the objects through
 * the IFunction and IDistribution interfaces, so one loop serves several classes. Fixed seeds make
 * the statistical checks repeatable. The gamma distribution stands apart: it is normalised
 * numerically over an interval given by the caller and its samples are zero, so it is left out of
 * the sampled moments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "services/statistics/exponential_distribution.h"
#include "services/statistics/gamma_distribution.h"
#include "services/statistics/log_normal_distribution.h"
#include "services/statistics/normal_distribution.h"
#include "services/statistics/rand64.h"
#include "services/statistics/statistics.h"

namespace Orvane::Statistics {
namespace {

TEST(Distributions, DensitiesAtKnownPoints) {
  const ExponentialDistribution exponential(2);
  const NormalDistribution standard(0, 1);
  const NormalDistribution wide(1, 4);
  const LogNormalDistribution logNormal(1, 1);
  // Shape 4, scale 0.5: density 2^4 / 3! * x^3 * exp(-2x) on [0, inf).
  const GammaDistribution gamma(2, 1, 0, 40, 20001);
  struct Case {
    const char* name;
    // A reference, so the distributions above must outlive the table.
    const IFunction& density;
    double x;
    double expected;
    double tolerance;
  };
  // The wide normal takes a variance of 4, so x = 3 is one deviation of 2 from the mean. The
  // log-normal density at x is the normal density at log(x) divided by x, which is why its value
  // at 2 is halved. A tolerance of 0 asks for the exact value.
  const Case cases[] = {
      {"normal at 0", standard, 0, 0.3989422804014327, 1e-16},
      {"normal at 1", standard, 1, 0.24197072451914337, 1e-16},
      {"normal mean 1 sd 2 at 3", wide, 3, std::exp(-0.5) / (2 * std::sqrt(2 * std::numbers::pi)),
       1e-16},
      {"exponential at 0", exponential, 0, 0.5, 0},
      {"exponential at its mean", exponential, 2, 0.5 * std::exp(-1.0), 1e-16},
      {"exponential below 0", exponential, -1, 0, 0},
      {"log-normal at 1", logNormal, 1,
       NormalDistribution::Evaluate(0, logNormal.mu(), logNormal.sigma()), 1e-16},
      {"log-normal at 2", logNormal, 2,
       NormalDistribution::Evaluate(std::log(2.0), logNormal.mu(), logNormal.sigma()) / 2, 1e-16},
      {"log-normal at 0", logNormal, 0, 0, 0},
      {"log-normal below 0", logNormal, -1, 0, 0},
      {"gamma at 1", gamma, 1, 16.0 / 6.0 * std::exp(-2.0), 1e-6},
      {"gamma at 0", gamma, 0, 0, 0},
      {"gamma below 0", gamma, -1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.density.Evaluate(c.x), c.expected, c.tolerance) << c.name;
  }
}

TEST(Distributions, ParametersFromMeanAndVariance) {
  EXPECT_NEAR(LogNormalDistribution(1, 1).mu(), -0.34657359, 1e-8);
  EXPECT_NEAR(LogNormalDistribution(1, 1).sigma(), 0.83255461, 1e-8);
  // For mean m and variance v, mu is log(m^2 / sqrt(m^2 + v)) and sigma^2 is log(1 + v / m^2);
  // with both at 1 these are log(1 / sqrt(2)) and log(2).
  EXPECT_DOUBLE_EQ(LogNormalDistribution(1, 1).mu(), std::log(1 / std::sqrt(2.0)));
  EXPECT_DOUBLE_EQ(LogNormalDistribution(1, 1).sigma(), std::sqrt(std::log(2.0)));

  // The log-normal's own moments, exp(mu + sigma^2 / 2) and (exp(sigma^2) - 1) exp(2 mu + sigma^2),
  // give back the arguments.
  struct Case {
    double average;
    double variance;
  };
  const Case cases[] = {{1, 1}, {2, 0.5}, {0.3, 4}, {10, 100}};
  for (const Case& c : cases) {
    double mu = 0;
    double sigma = 0;
    LogNormalDistribution::CalcParameters(mu, sigma, c.average, c.variance);
    const double s2 = sigma * sigma;
    EXPECT_NEAR(std::exp(mu + s2 / 2), c.average, 1e-12 * c.average);
    EXPECT_NEAR((std::exp(s2) - 1) * std::exp(2 * mu + s2), c.variance, 1e-12 * c.variance);
  }

  double mu = 0;
  double sigma = 0;
  NormalDistribution::CalcParameters(mu, sigma, 3, 4);
  EXPECT_EQ(mu, 3);
  EXPECT_EQ(sigma, 2);

  // Shape is mean^2 / variance = 4 / 0.5 = 8 and scale is variance / mean = 0.5 / 2 = 0.25.
  const GammaDistribution gamma(2, 0.5, 0, 40, 4001);
  EXPECT_DOUBLE_EQ(gamma.k(), 8);
  EXPECT_DOUBLE_EQ(gamma.theta(), 0.25);
}

TEST(Distributions, GammaIsNormalisedOnItsInterval) {
  // A cut interval still integrates to 1 with the same point count.
  const GammaDistribution cut(2, 1, 0, 2, 1001);
  EXPECT_NEAR(Statistics::Integrate(cut, 0, 2, 1001), 1.0, 1e-12);
  // Less area lies under the curve on [0, 2] than on [0, 40], so the factor that brings it to 1
  // must be larger.
  EXPECT_GT(cut.normalizeFactor(), GammaDistribution(2, 1, 0, 40, 1001).normalizeFactor());
}

TEST(Distributions, GammaRejectsAnIntervalItCannotNormalise) {
  // One point spans no step, and an interval from 3 to 3 has no width; neither leaves an area to
  // divide by.
  EXPECT_THROW(GammaDistribution(2, 1, 0, 10, 1), std::invalid_argument);
  EXPECT_THROW(GammaDistribution(2, 1, 3, 3, 100), std::invalid_argument);
  // Shape 0.25: x^(k - 1) is infinite at 0.
  EXPECT_THROW(GammaDistribution(1, 4, 0, 10, 100), std::invalid_argument);
}

TEST(Distributions, GammaSamplesAreZeroAndLeaveTheGeneratorAlone) {
  const GammaDistribution gamma(2, 1, 0, 20, 1001);
  Rand64 random(7);
  EXPECT_EQ(gamma.Sample(random), 0);
  // The state still equals the seed, so no draw was taken.
  EXPECT_EQ(random.x, 7u);
}

TEST(Distributions, StandardNormalTakesTwoDraws) {
  Rand64 random(99);
  Rand64 reference(99);
  // Code that shares a generator depends on this count: one draw more or less would shift each
  // later value.
  NormalDistribution::SampleStandard(random);
  reference.Update();
  reference.Update();
  EXPECT_EQ(random.x, reference.x);
}

TEST(Distributions, SampledMomentsMatchTheDistribution) {
  const ExponentialDistribution exponential(2);
  const NormalDistribution normal(-3, 0.25);
  const LogNormalDistribution logNormal(1, 1);
  struct Case {
    const char* name;
    const IDistribution& distribution;
    double average;
    double variance;
  };
  const Case cases[] = {
      {"exponential", exponential, 2, 4},
      {"normal", normal, -3, 0.25},
      {"log-normal", logNormal, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded anew for each case, so a result does not depend on the cases before it.
    Rand64 random(20240601);
    double average = 0;
    double variance = 0;
    Statistics::SampleProbabilityDensityAmounts(average, variance, c.distribution, random, 200000);
    // With 200000 samples the standard error of the average is about 0.0022 deviations, so 0.02
    // leaves a margin of roughly nine.
    EXPECT_NEAR(average, c.average, 0.02 * std::sqrt(c.variance));
    EXPECT_NEAR(variance, c.variance, 0.05 * c.variance);
  }
}

TEST(Distributions, SelfTestTablesHaveTheirSections) {
  struct Case {
    const char* header;
    std::function<bool(std::ostream&)> run;
  };
  const Case cases[] = {
      {"[ExponentialDistribution Test]\n1, 0.1, 0.475614712250357\n",
       ExponentialDistribution::Test},
      {"[NormalDistribution Test]\n1, 0.1, 0.3969525474770118\n", NormalDistribution::Test},
      {"[LogNormalDistribution Test]\nmu=-0.34657359027997275 sigma=0.8325546111576977\n1, 0.1, ",
       LogNormalDistribution::Test},
      {"[GammaDistribution Test]\n1, 0.1, ",
       [](std::ostream& out) { return GammaDistribution::Test(out, 2, 1, 0, 20, 4096); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::ostringstream out;
    EXPECT_TRUE(c.run(out));
    const std::string text = out.str();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind(c.header, 0), 0u);
    // Row 1 is at x = 0.1 and row 100 at x = 10, so the table advances by 0.1 per row.
    EXPECT_NE(text.find("\n100, 10, "), std::string::npos);
    const auto integration = text.find("[Integration]\narea: ");
    const auto sampling = text.find("[Sampling]\nxAverage: ");
    ASSERT_NE(integration, std::string::npos);
    ASSERT_NE(sampling, std::string::npos);
    EXPECT_LT(integration, sampling);
    EXPECT_NE(text.find("xVariance: ", sampling), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
  }
}

TEST(Distributions, GammaSelfTestFailsWhenTheIntervalCutsTheMoments) {
  std::ostringstream out;
  // The interval ends at the mean of 2, so the average integrated over it falls short. The zero
  // samples are not the cause, since the gamma case on [0, 20] above passes.
  EXPECT_FALSE(GammaDistribution::Test(out, 2, 1, 0, 2, 4096));
  EXPECT_NE(out.str().find("[Sampling]\nxAverage: 0\nxVariance: 0\n"), std::string::npos);
}

}  // namespace
}  // namespace Orvane::Statistics
