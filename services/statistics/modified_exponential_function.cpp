#include "services/statistics/modified_exponential_function.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "services/statistics/number_format.h"
#include "services/statistics/statistics.h"

namespace Orvane::Statistics {

namespace {

struct Moments {
  double average;
  double sd;
};

Moments Measure(double a, double b, double xMax, int sampleCount) {
  double area = 0;
  double average = 0;
  double variance = 0;
  Statistics::CalcProbabilityDensityAmounts(area, average, variance,
                                            ModifiedExponentialFunction(a, b, 1), 0, xMax,
                                            sampleCount);
  return {average, std::sqrt(variance)};
}

// The fit works on ln a and ln b. The step is capped so one pass changes a parameter by at most a
// factor e, which keeps a poor linearisation far from the solution from overshooting; the bounds
// keep a and b finite and positive.
constexpr double kDerivativeStep = 1e-6;
constexpr double kMaxLogStep = 1.0;
constexpr double kMinLogParameter = -700.0;
constexpr double kMaxLogParameter = 700.0;
constexpr int kMaxHalvings = 20;

bool Finite(double value) { return std::isfinite(value); }

}  // namespace

ModifiedExponentialFunction::ModifiedExponentialFunction(double a, double b, double c)
    : a_(a), b_(b), c_(c) {
  if (!(a > 0 && b > 0 && c > 0)) throw std::invalid_argument("a, b, c must > 0");
}

double ModifiedExponentialFunction::Evaluate(double x) const {
  return c_ * std::exp(-a_ * std::pow(x, b_));
}

std::optional<ModifiedExponentialFunction> ModifiedExponentialFunction::Approximate(
    double average, double variance, int iteration, double k, double xMax, int sampleCount,
    std::ostream* log) {
  if (iteration <= 0) return std::nullopt;
  if (!(average > 0 && Finite(average) && variance > 0 && Finite(variance) && xMax > 0 &&
        Finite(xMax) && sampleCount >= 2 && Finite(k))) {
    return std::nullopt;
  }

  double logA = std::log(1 / average);
  double logB = 0;
  const double sd = std::sqrt(variance);
  const auto errorOf = [&](const Moments& m) {
    return std::hypot(average - m.average, sd - m.sd);
  };
  Moments current = Measure(std::exp(logA), std::exp(logB), xMax, sampleCount);
  for (int i = 0;; ++i) {
    const double a = std::exp(logA);
    const double b = std::exp(logB);
    const double meanError = average - current.average;
    const double sdError = sd - current.sd;
    const double e = errorOf(current);
    if (log != nullptr) {
      *log << std::to_string(i) + "\tsd1=" + FormatNumber(current.sd) +
                  " avg1=" + FormatNumber(current.average) + " sd=" + FormatNumber(sd) +
                  " avg=" + FormatNumber(average) + "\ta=" + FormatNumber(a) +
                  " b=" + FormatNumber(b) + " E=" + FormatNumber(e)
           << '\n';
    }
    if (i == iteration - 1) return ModifiedExponentialFunction(a, b, 1);

    // Jacobian of (mean, sd) over (ln a, ln b), by forward differences of the same measurement.
    const Moments alongA = Measure(std::exp(logA + kDerivativeStep), b, xMax, sampleCount);
    const Moments alongB = Measure(a, std::exp(logB + kDerivativeStep), xMax, sampleCount);
    const double meanByA = (alongA.average - current.average) / kDerivativeStep;
    const double sdByA = (alongA.sd - current.sd) / kDerivativeStep;
    const double meanByB = (alongB.average - current.average) / kDerivativeStep;
    const double sdByB = (alongB.sd - current.sd) / kDerivativeStep;

    const double meanTarget = k * meanError;
    const double sdTarget = k * sdError;
    const double det = meanByA * sdByB - meanByB * sdByA;
    double stepA = (sdByB * meanTarget - meanByB * sdTarget) / det;
    double stepB = (meanByA * sdTarget - sdByA * meanTarget) / det;
    if (!Finite(stepA) || !Finite(stepB)) {
      // Degenerate shape (one parameter no longer moves the moments): correct each error with its
      // own parameter where that still has an effect.
      stepA = meanTarget / meanByA;
      stepB = sdTarget / sdByB;
      if (!Finite(stepA)) stepA = 0;
      if (!Finite(stepB)) stepB = 0;
    }
    const double largest = std::max(std::fabs(stepA), std::fabs(stepB));
    if (largest > kMaxLogStep) {
      stepA *= kMaxLogStep / largest;
      stepB *= kMaxLogStep / largest;
    }

    // Backtracking: halve the step until the error shrinks, so the fit never walks away from a
    // better point; the accepted trial's measurement serves the next pass.
    double trialA = logA;
    double trialB = logB;
    Moments trial = current;
    for (int halving = 0; halving <= kMaxHalvings; ++halving) {
      trialA = std::clamp(logA + stepA, kMinLogParameter, kMaxLogParameter);
      trialB = std::clamp(logB + stepB, kMinLogParameter, kMaxLogParameter);
      trial = Measure(std::exp(trialA), std::exp(trialB), xMax, sampleCount);
      if (errorOf(trial) < e) break;
      stepA /= 2;
      stepB /= 2;
    }
    if (errorOf(trial) < e) {
      logA = trialA;
      logB = trialB;
      current = trial;
    }
  }
}

}  // namespace Orvane::Statistics
