// Numerical helpers over functions and samples: trapezoidal integration, the moments of a density
// on an interval, the moments of a set of samples, and a two-function dump for plotting.
#pragma once

#include <span>
#include <string>

#include "services/statistics/function.h"
#include "services/statistics/rand64.h"

namespace Orvane::Statistics {

class Statistics {
 public:
  Statistics() = delete;

  // Trapezoidal integral over [xMin, xMax] on `sampleCount` equally spaced points
  // (`sampleCount` - 1 intervals); 0 with fewer than 2 points.
  static double Integrate(const IFunction& func, double xMin, double xMax, int sampleCount);

  // Area, mean and variance of `func` read as a density on [xMin, xMax], by the trapezoidal rule on
  // `sampleCount` points. The area normalises the moments, so `func` need not integrate to 1; when
  // the area is 0 (fewer than 2 points, or a function that is 0 on every point) the mean and
  // variance are NaN. Evaluates `func` twice per point: once for area and mean, once for variance.
  static void CalcProbabilityDensityAmounts(double& area, double& xAverage, double& xVariance,
                                            const IFunction& func, double xMin, double xMax,
                                            int sampleCount);

  // Mean and population variance (sum of squares / n - mean^2) of `sampleCount` draws of `dist`.
  static void SampleProbabilityDensityAmounts(double& xAverage, double& xVariance,
                                              const IDistribution& dist, Rand64& random,
                                              int sampleCount);

  // The same over samples[offset] ... samples[offset + count - 1], summed in double and stored as
  // float. Throws std::out_of_range when the range is not inside `samples`.
  static void SampleProbabilityDensityAmounts(float& xAverage, float& xVariance,
                                              std::span<const float> samples, int offset,
                                              int count);

  // Writes n lines "x, f1(x), f2(x)\n" for x from xMin to xMax in equal steps (x = xMin alone when
  // n is 1) to the file `filename`, replacing it whole. False when the file cannot be written.
  static bool DumpFunctions(const IFunction& func1, const IFunction& func2, double xMin,
                            double xMax, int n, const std::string& filename);
};

}  // namespace Orvane::Statistics
