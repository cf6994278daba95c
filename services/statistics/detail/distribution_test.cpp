/*
 * Builds a distribution's self-test report and judges its moments. The density is tabulated and
 * integrated, then the distribution is sampled; callers pass the returned moments to the match
 * check with their expected values.
 */
#include "services/statistics/detail/distribution_test.h"

#include <cmath>

#include "services/statistics/number_format.h"
#include "services/statistics/rand64.h"
#include "services/statistics/statistics.h"

namespace Orvane::Statistics::detail {

DistributionMoments AppendDistributionTable(std::string& text, const IFunction& density,
                                            const IDistribution& distribution, double xMin,
                                            double xMax, int points, int samples) {
  // Rows run from x = 0.1 to 10 whatever xMin and xMax are; those bounds only limit the
  // integration.
  for (int i = 1; i <= 100; ++i) {
    const double x = i / 10.0;
    text += std::to_string(i) + ", " + FormatNumber(x) + ", " + FormatNumber(density.Evaluate(x)) +
            "\n";
  }

  DistributionMoments moments;
  Statistics::CalcProbabilityDensityAmounts(moments.area, moments.integratedAverage,
                                            moments.integratedVariance, density, xMin, xMax,
                                            points);
  text += "[Integration]\n";
  text += "area: " + FormatNumber(moments.area) + "\n";
  text += "xAverage: " + FormatNumber(moments.integratedAverage) + "\n";
  text += "xVariance: " + FormatNumber(moments.integratedVariance) + "\n";

  // Seeded from the clock, so the sampled lines differ from run to run.
  Rand64 random;
  Statistics::SampleProbabilityDensityAmounts(moments.sampledAverage, moments.sampledVariance,
                                              distribution, random, samples);
  text += "[Sampling]\n";
  text += "xAverage: " + FormatNumber(moments.sampledAverage) + "\n";
  text += "xVariance: " + FormatNumber(moments.sampledVariance) + "\n";
  return moments;
}

bool MomentsMatch(double measuredAverage, double measuredVariance, double average,
                  double variance, double meanTolerance, double varianceTolerance) {
  // For average 2, variance 4 and tolerances 0.05 and 0.1, a mean within 0.1 of 2 and a variance
  // within 0.4 of 4 pass. A NaN measurement fails, as comparisons with it are false.
  return std::fabs(measuredAverage - average) <= meanTolerance * std::sqrt(variance) &&
         std::fabs(measuredVariance - variance) <= varianceTolerance * variance;
}

}  // namespace Orvane::Statistics::detail
