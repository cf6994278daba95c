// Normal distribution given by its mean and variance.
#pragma once

#include <ostream>

#include "services/statistics/function.h"
#include "services/statistics/rand64.h"

namespace Orvane::Statistics {

class NormalDistribution final : public IFunction, public IDistribution {
 public:
  NormalDistribution(double average, double variance);

  // exp(-z^2 / 2) / (sigma * sqrt(2 pi)), z = (x - mu) / sigma.
  double Evaluate(double x) const override;
  static double Evaluate(double x, double mu, double sigma);
  // SampleStandard(random) * sigma + mu.
  double Sample(Rand64& random) const override;

  // One standard normal deviate by Box-Muller (sine branch); takes two NextDouble draws.
  static double SampleStandard(Rand64& random);
  // mu = average, sigma = sqrt(variance).
  static void CalcParameters(double& mu, double& sigma, double average, double variance);

  double mu() const { return mu_; }
  double sigma() const { return sigma_; }

  // Table and moments for mean 0, variance 1, integrated over [-10, 10] on 131072 points and
  // sampled 131072 times, written as one message. True when both sets of moments match.
  static bool Test(std::ostream& out);

 private:
  double mu_;
  double sigma_;
};

}  // namespace Orvane::Statistics
