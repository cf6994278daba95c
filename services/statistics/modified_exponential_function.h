// Stretched exponential c * exp(-a * x^b), and its fit to a mean and a variance.
#pragma once

#include <optional>
#include <ostream>

#include "services/statistics/function.h"

namespace Orvane::Statistics {

class ModifiedExponentialFunction final : public IFunction {
 public:
  // Throws std::invalid_argument("a, b, c must > 0") unless all three are > 0.
  ModifiedExponentialFunction(double a, double b, double c);

  // c * exp(-a * x^b), for x >= 0.
  double Evaluate(double x) const override;

  double a() const { return a_; }
  double b() const { return b_; }
  double c() const { return c_; }

  // Fits a and b, with c = 1, so that the function read as a density on [0, xMax] (trapezoidal
  // rule on `sampleCount` points) has mean `average` and variance `variance`. Starts from
  // a = 1 / average, b = 1 and runs `iteration` passes; each measures the current function, writes
  // one line "i\tsd1=.. avg1=.. sd=.. avg=..\ta=.. b=.. E=.." to `log` when given, then steps
  // ln a and ln b by `k` times the Newton correction of the mean and standard-deviation errors, so
  // both parameters stay positive; k = 1 is the full step, smaller values damp it. Returns the
  // function measured in the last pass, or none when `iteration` <= 0 or the targets cannot
  // describe a density on the interval (average, variance or xMax not positive and finite,
  // fewer than 2 points, k not finite).
  //
  // The function's mode is always at 0, so its standard deviation is at least mean / sqrt(3)
  // (the flat limit b -> inf); for a narrower target the fit flattens as far as it can.
  static std::optional<ModifiedExponentialFunction> Approximate(double average, double variance,
                                                                int iteration, double k,
                                                                double xMax, int sampleCount,
                                                                std::ostream* log = nullptr);

 private:
  double a_;
  double b_;
  double c_;
};

}  // namespace Orvane::Statistics
