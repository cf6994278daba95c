/*
 * Evaluates and samples an exponential density set by its mean, and checks both against the known
 * moments through the shared table helper.
 */
#include "services/statistics/exponential_distribution.h"

#include <cmath>
#include <string>

#include "services/statistics/detail/distribution_test.h"

namespace Orvane::Statistics {

double ExponentialDistribution::Evaluate(double x) const {
  if (x < 0) return 0;
  const double lambda = 1 / average_;
  return lambda * std::exp(-lambda * x);
}

double ExponentialDistribution::Sample(Rand64& random) const {
  // Inverts the cumulative distribution. Taking 1 - u keeps the logarithm's argument in (0, 1], so
  // u = 0 gives 0 instead of infinity.
  return -average_ * std::log(1 - random.NextDouble());
}

bool ExponentialDistribution::Test(std::ostream& out) {
  const ExponentialDistribution distribution(2);
  std::string text = "[ExponentialDistribution Test]\n";
  // Stopping at 100, fifty means out, cuts off a tail of only exp(-50).
  const auto m =
      detail::AppendDistributionTable(text, distribution, distribution, 0, 100, 131072, 131072);
  out << text;
  return detail::MomentsMatch(m.integratedAverage, m.integratedVariance, 2, 4,
                              detail::kIntegratedMeanTolerance,
                              detail::kIntegratedVarianceTolerance) &&
         detail::MomentsMatch(m.sampledAverage, m.sampledVariance, 2, 4,
                              detail::kSampledMeanTolerance, detail::kSampledVarianceTolerance);
}

}  // namespace Orvane::Statistics
