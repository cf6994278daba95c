// The table every distribution's self-test writes: density rows, integrated moments, sampled
// moments. Internal to the statistics library.
#pragma once

#include <string>

#include "services/statistics/function.h"

namespace Orvane::Statistics::detail {

struct DistributionMoments {
  double area = 0;
  double integratedAverage = 0;
  double integratedVariance = 0;
  double sampledAverage = 0;
  double sampledVariance = 0;
};

// Appends rows "i, x, f(x)\n" for i = 1 ... 100 and x = i / 10, then "[Integration]\n" with area,
// xAverage and xVariance over [xMin, xMax] on `points` points, then "[Sampling]\n" with xAverage and
// xVariance of `samples` draws from a clock-seeded generator.
DistributionMoments AppendDistributionTable(std::string& text, const IFunction& density,
                                            const IDistribution& distribution, double xMin,
                                            double xMax, int points, int samples);

// True when a measured mean is within meanTolerance standard deviations of `average` and a
// measured variance within the relative varianceTolerance of `variance`.
bool MomentsMatch(double measuredAverage, double measuredVariance, double average,
                  double variance, double meanTolerance, double varianceTolerance);

// Tolerances of the self-tests: the integrals are near exact; the samples are 131072 draws, for
// which the bounds are several standard errors even for the heavy-tailed log-normal.
inline constexpr double kIntegratedMeanTolerance = 0.01;
inline constexpr double kIntegratedVarianceTolerance = 0.01;
inline constexpr double kSampledMeanTolerance = 0.05;
inline constexpr double kSampledVarianceTolerance = 0.1;

}  // namespace Orvane::Statistics::detail
