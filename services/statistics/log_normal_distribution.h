// Log-normal distribution given by its own mean and variance; mu and sigma are those of the
// underlying normal distribution of ln x.
#pragma once

#include <ostream>

#include "services/statistics/function.h"
#include "services/statistics/rand64.h"

namespace Orvane::Statistics {

class LogNormalDistribution final : public IFunction, public IDistribution {
 public:
  LogNormalDistribution(double average, double variance);

  // Normal density of ln x with (mu, sigma), divided by x; 0 for x <= 0, where the density is zero.
  double Evaluate(double x) const override;
  // exp(SampleStandard(random) * sigma + mu).
  double Sample(Rand64& random) const override;

  // With m2 = average^2: mu = ln(m2 / sqrt(m2 + variance)), sigma = sqrt(ln(variance / m2 + 1)).
  static void CalcParameters(double& mu, double& sigma, double average, double variance);

  double mu() const { return mu_; }
  double sigma() const { return sigma_; }

  // Table and moments for mean 1, variance 1, integrated over [9.765625e-7, 1000] on 262144 points
  // and sampled 131072 times, written as one message. True when both sets of moments match.
  static bool Test(std::ostream& out);

 private:
  double mu_;
  double sigma_;
};

}  // namespace Orvane::Statistics
