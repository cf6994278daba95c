/*
 * Evaluates a gamma density whose scale factor is found numerically. The constructor integrates
 * the unscaled curve over the given interval and stores the reciprocal, so the area is 1 over that
 * interval, not over the whole axis.
 */
#include "services/statistics/gamma_distribution.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "services/statistics/detail/distribution_test.h"
#include "services/statistics/number_format.h"
#include "services/statistics/statistics.h"

namespace Orvane::Statistics {

// Shape is average squared over variance, scale is variance over average: average 2 and variance 4
// give k_ = 1 and theta_ = 2.
GammaDistribution::GammaDistribution(double average, double variance, double xMin, double xMax,
                                     int division)
    : k_(average / (variance / average)), theta_(variance / average), normalizeFactor_(1) {
  // Integrate calls Evaluate on this half-built object, so normalizeFactor_ must still be 1 here.
  const double integral = Statistics::Integrate(*this, xMin, xMax, division);
  // Written as a negated test so that NaN is rejected along with zero, negative and infinite
  // integrals.
  if (!(integral > 0 && std::isfinite(integral))) {
    throw std::invalid_argument("GammaDistribution: integral " + FormatNumber(integral) +
                                " over the interval cannot be normalised");
  }
  normalizeFactor_ = 1 / integral;
}

double GammaDistribution::Evaluate(double x) const {
  if (x < 0) return 0;
  // With k_ below 1 the power is infinite at x = 0.
  return normalizeFactor_ * std::pow(x, k_ - 1) * std::exp(-x / theta_);
}

double GammaDistribution::Sample(Rand64& /*random*/) const { return 0; }

bool GammaDistribution::Test(std::ostream& out, double average, double variance, double xMin,
                             double xMax, int division) {
  const GammaDistribution distribution(average, variance, xMin, xMax, division);
  std::string text = "[GammaDistribution Test]\n";
  const auto m = detail::AppendDistributionTable(text, distribution, distribution, xMin, xMax,
                                                 131072, 131072);
  out << text;
  return detail::MomentsMatch(m.integratedAverage, m.integratedVariance, average, variance,
                              detail::kIntegratedMeanTolerance,
                              detail::kIntegratedVarianceTolerance);
}

}  // namespace Orvane::Statistics
