// Gamma distribution given by its mean and variance, normalised numerically on an interval.
// Sampling is not provided.
#pragma once

#include <ostream>

#include "services/statistics/function.h"
#include "services/statistics/rand64.h"

namespace Orvane::Statistics {

class GammaDistribution final : public IFunction, public IDistribution {
 public:
  // k = average^2 / variance, theta = variance / average; normalizeFactor makes the trapezoidal
  // integral over [xMin, xMax] on `division` points equal to 1. Throws std::invalid_argument when
  // that integral is not finite and positive (fewer than 2 points, an empty interval, or a shape
  // below 1 with xMin = 0), since no factor could normalise it.
  GammaDistribution(double average, double variance, double xMin, double xMax, int division);

  // normalizeFactor * x^(k - 1) * exp(-x / theta); 0 for x < 0, where the density is zero.
  double Evaluate(double x) const override;
  // Always 0: sampling is not provided.
  double Sample(Rand64& random) const override;

  double k() const { return k_; }
  double theta() const { return theta_; }
  double normalizeFactor() const { return normalizeFactor_; }

  // Table and moments of GammaDistribution(average, variance, xMin, xMax, division), integrated
  // over [xMin, xMax] on 131072 points and "sampled" 131072 times (all zeros), written as one
  // message. Since there is no sampling, true when the integrated moments match the arguments.
  static bool Test(std::ostream& out, double average, double variance, double xMin, double xMax,
                   int division);

 private:
  double k_;
  double theta_;
  double normalizeFactor_;
};

}  // namespace Orvane::Statistics
