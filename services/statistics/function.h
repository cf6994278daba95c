// The two roles a statistics object can play: a function of one real variable that can be
// evaluated, and a distribution that can be sampled.
#pragma once

namespace Orvane::Statistics {

class Rand64;

class IFunction {
 public:
  virtual ~IFunction() = default;
  virtual double Evaluate(double x) const = 0;
};

class IDistribution {
 public:
  virtual ~IDistribution() = default;
  // One draw; advances `random`.
  virtual double Sample(Rand64& random) const = 0;
};

}  // namespace Orvane::Statistics
