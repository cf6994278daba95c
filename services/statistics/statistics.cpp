/*
 * Computes integrals and moments numerically and writes function tables to disk. The integrating
 * methods walk an equally spaced grid and carry the previous point's value forward, so a pass
 * evaluates the function once per point. The sampling methods need one pass with two running sums.
 * The dump builds its whole text in memory before touching the file system.
 */
#include "services/statistics/statistics.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "services/statistics/number_format.h"

namespace Orvane::Statistics {

double Statistics::Integrate(const IFunction& func, double xMin, double xMax, int sampleCount) {
  if (sampleCount < 2) return 0;
  // For f(x) = x on [0, 1] with 3 points, h is 0.5 and the strips add 0.125 and 0.375, giving 0.5.
  const double h = (xMax - xMin) / (sampleCount - 1);
  double sum = 0;
  double previous = func.Evaluate(xMin);
  for (int i = 1; i < sampleCount; ++i) {
    // Computed from the index rather than by adding h repeatedly, so rounding errors do not pile
    // up.
    const double current = func.Evaluate(xMin + h * i);
    sum += h * (previous + current) / 2;
    previous = current;
  }
  return sum;
}

void Statistics::CalcProbabilityDensityAmounts(double& area, double& xAverage, double& xVariance,
                                               const IFunction& func, double xMin, double xMax,
                                               int sampleCount) {
  area = 0;
  // Set first so that both early returns leave NaN behind rather than stale values.
  xAverage = std::numeric_limits<double>::quiet_NaN();
  xVariance = std::numeric_limits<double>::quiet_NaN();
  if (sampleCount < 2) return;
  const double h = (xMax - xMin) / (sampleCount - 1);

  double moment = 0;
  double x0 = xMin;
  double f0 = func.Evaluate(x0);
  for (int i = 1; i < sampleCount; ++i) {
    const double x1 = xMin + h * i;
    const double f1 = func.Evaluate(x1);
    area += h * (f0 + f1) / 2;
    // The same trapezoidal rule, applied to x * f(x).
    moment += h * (x0 * f0 + x1 * f1) / 2;
    x0 = x1;
    f0 = f1;
  }
  if (area == 0) return;
  xAverage = moment / area;

  // A second pass is needed because the deviations are taken from the mean, known only now.
  // Summing squared deviations also avoids subtracting two large, nearly equal numbers.
  double spread = 0;
  x0 = xMin;
  f0 = func.Evaluate(x0);
  for (int i = 1; i < sampleCount; ++i) {
    const double x1 = xMin + h * i;
    const double f1 = func.Evaluate(x1);
    const double d0 = x0 - xAverage;
    const double d1 = x1 - xAverage;
    spread += h * (f0 * d0 * d0 + f1 * d1 * d1) / 2;
    x0 = x1;
    f0 = f1;
  }
  xVariance = spread / area;
}

void Statistics::SampleProbabilityDensityAmounts(double& xAverage, double& xVariance,
                                                 const IDistribution& dist, Rand64& random,
                                                 int sampleCount) {
  double sum = 0;
  double sumSquares = 0;
  for (int i = 0; i < sampleCount; ++i) {
    const double s = dist.Sample(random);
    sum += s;
    sumSquares += s * s;
  }
  xAverage = sum / sampleCount;
  // Draws 1 and 3 give sums 4 and 10, mean 2 and variance 10 / 2 - 4 = 1.
  xVariance = sumSquares / sampleCount - xAverage * xAverage;
}

void Statistics::SampleProbabilityDensityAmounts(float& xAverage, float& xVariance,
                                                 std::span<const float> samples, int offset,
                                                 int count) {
  // Negative values are rejected before the casts, which would turn them into huge sizes; adding
  // as size_t avoids int overflow.
  if (offset < 0 || count < 0 ||
      static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > samples.size()) {
    throw std::out_of_range("SampleProbabilityDensityAmounts: offset " + std::to_string(offset) +
                            " count " + std::to_string(count) + " is outside " +
                            std::to_string(samples.size()) + " samples");
  }
  double sum = 0;
  double sumSquares = 0;
  for (const float sample : samples.subspan(static_cast<std::size_t>(offset),
                                            static_cast<std::size_t>(count))) {
    const double s = sample;
    sum += s;
    sumSquares += s * s;
  }
  // A count of 0 passes the range check and makes both results NaN.
  const double average = sum / count;
  xAverage = static_cast<float>(average);
  xVariance = static_cast<float>(sumSquares / count - average * average);
}

bool Statistics::DumpFunctions(const IFunction& func1, const IFunction& func2, double xMin,
                               double xMax, int n, const std::string& filename) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    // The n == 1 case avoids dividing by zero. From 0 to 10 with n = 5, x takes 0, 2.5, 5, 7.5 and
    // 10.
    const double x = n > 1 ? xMin + (xMax - xMin) * i / (n - 1) : xMin;
    text += FormatNumber(x) + ", " + FormatNumber(func1.Evaluate(x)) + ", " +
            FormatNumber(func2.Evaluate(x)) + "\n";
  }

  // Written beside the target and renamed over it, so a failed write leaves the old file intact.
  const std::filesystem::path target(filename);
  std::filesystem::path temporary = target;
  // Appends to the full name, "a.csv" becoming "a.csv.tmp", so both files share a directory and
  // the rename stays on one file system.
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file << text;
    // Pushes buffered text out so that a write error shows in the check below.
    file.flush();
    if (!file) {
      file.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  // Runs after the inner block has closed the stream.
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace Orvane::Statistics
