// Exponential distribution on [0, inf) given by its mean.
#pragma once

#include <ostream>

#include "services/statistics/function.h"
#include "services/statistics/rand64.h"

namespace Orvane::Statistics {

class ExponentialDistribution final : public IFunction, public IDistribution {
 public:
  explicit ExponentialDistribution(double average) : average_(average) {}

  // lambda * exp(-lambda * x), lambda = 1 / average; 0 for x < 0, where the density is zero.
  double Evaluate(double x) const override;
  // -average * ln(1 - u), u uniform in [0, 1).
  double Sample(Rand64& random) const override;

  double average() const { return average_; }

  // Table and moments for average 2, integrated over [0, 100] on 131072 points and sampled 131072
  // times, written as one message. True when both sets of moments match mean 2, variance 4.
  static bool Test(std::ostream& out);

 private:
  double average_;
};

}  // namespace Orvane::Statistics
