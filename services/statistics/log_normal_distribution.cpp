/*
 * Converts a requested mean and variance into the mu and sigma of ln x once, at construction. The
 * density and the sampler then both work through NormalDistribution with that stored pair, so
 * neither looks at the original arguments again. The self-test checks integrated and sampled
 * moments against the mean and variance it asked for.
 */
#include "services/statistics/log_normal_distribution.h"

#include <cmath>
#include <string>

#include "services/statistics/detail/distribution_test.h"
#include "services/statistics/normal_distribution.h"
#include "services/statistics/number_format.h"

namespace Orvane::Statistics {

LogNormalDistribution::LogNormalDistribution(double average, double variance) {
  CalcParameters(mu_, sigma_, average, variance);
}

double LogNormalDistribution::Evaluate(double x) const {
  // Must come before the logarithm, which is -infinity at 0 and NaN below it.
  if (x <= 0) return 0;
  // Dividing by x, the derivative factor of ln x, keeps the area at 1 after the change of
  // variable.
  return NormalDistribution::Evaluate(std::log(x), mu_, sigma_) / x;
}

double LogNormalDistribution::Sample(Rand64& random) const {
  return std::exp(NormalDistribution::SampleStandard(random) * sigma_ + mu_);
}

void LogNormalDistribution::CalcParameters(double& mu, double& sigma, double average,
                                           double variance) {
  const double m2 = average * average;
  // Mean 1 and variance 1 give m2 = 1, mu = ln(1 / sqrt(2)) = -0.347 and sigma = sqrt(ln 2) =
  // 0.833.
  mu = std::log(m2 / std::sqrt(m2 + variance));
  sigma = std::sqrt(std::log(variance / m2 + 1));
}

bool LogNormalDistribution::Test(std::ostream& out) {
  const LogNormalDistribution distribution(1, 1);
  std::string text = "[LogNormalDistribution Test]\n";
  text += "mu=" + FormatNumber(distribution.mu()) + " sigma=" + FormatNumber(distribution.sigma()) +
          "\n";
  const auto m = detail::AppendDistributionTable(text, distribution, distribution, 9.765625e-7,
                                                 1000, 262144, 131072);
  out << text;
  return detail::MomentsMatch(m.integratedAverage, m.integratedVariance, 1, 1,
                              detail::kIntegratedMeanTolerance,
                              detail::kIntegratedVarianceTolerance) &&
         detail::MomentsMatch(m.sampledAverage, m.sampledVariance, 1, 1,
                              detail::kSampledMeanTolerance, detail::kSampledVarianceTolerance);
}

}  // namespace Orvane::Statistics
