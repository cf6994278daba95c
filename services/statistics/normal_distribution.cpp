/*
 * Keeps the mean and the standard deviation, evaluates the bell curve and draws deviates by
 * scaling and shifting a standard one. The arithmetic sits in static methods that need no object,
 * which lets the log-normal distribution call them with its own mu and sigma. A draw changes only
 * the generator passed in, not the distribution.
 */
#include "services/statistics/normal_distribution.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "services/statistics/detail/distribution_test.h"

namespace Orvane::Statistics {

NormalDistribution::NormalDistribution(double average, double variance) {
  CalcParameters(mu_, sigma_, average, variance);
}

double NormalDistribution::Evaluate(double x) const { return Evaluate(x, mu_, sigma_); }

double NormalDistribution::Evaluate(double x, double mu, double sigma) {
  // Needs sigma > 0; a zero sigma makes the result NaN.
  const double z = (x - mu) / sigma;
  return std::exp(-z * z / 2) / (sigma * std::sqrt(2 * std::numbers::pi));
}

double NormalDistribution::Sample(Rand64& random) const {
  return SampleStandard(random) * sigma_ + mu_;
}

double NormalDistribution::SampleStandard(Rand64& random) {
  // Separate statements fix the order of the two draws, so a given seed repeats the same deviates.
  double u1 = random.NextDouble();
  const double u2 = random.NextDouble();
  // ln 0 would give an infinite deviate.
  if (u1 == 0) u1 = std::numeric_limits<double>::denorm_min();
  // u1 is below 1, so the root is real; the smallest u1 gives a radius of about 38.6.
  return std::sqrt(-2 * std::log(u1)) * std::sin(2 * std::numbers::pi * u2);
}

void NormalDistribution::CalcParameters(double& mu, double& sigma, double average,
                                        double variance) {
  mu = average;
  sigma = std::sqrt(variance);
}

bool NormalDistribution::Test(std::ostream& out) {
  const NormalDistribution distribution(0, 1);
  std::string text = "[NormalDistribution Test]\n";
  const auto m =
      detail::AppendDistributionTable(text, distribution, distribution, -10, 10, 131072, 131072);
  out << text;
  return detail::MomentsMatch(m.integratedAverage, m.integratedVariance, 0, 1,
                              detail::kIntegratedMeanTolerance,
                              detail::kIntegratedVarianceTolerance) &&
         detail::MomentsMatch(m.sampledAverage, m.sampledVariance, 0, 1,
                              detail::kSampledMeanTolerance, detail::kSampledVarianceTolerance);
}

}  // namespace Orvane::Statistics
