/*
 * Runs a fixed table of tests in order on one stream and counts those that return false or throw a
 * std::exception. The replay seed is process-wide, so it is set around the loop and cleared
 * afterwards.
 */
#include "services/statistics/self_tests.h"

#include <exception>
#include <functional>
#include <string>

#include "services/statistics/exponential_distribution.h"
#include "services/statistics/gamma_distribution.h"
#include "services/statistics/log_normal_distribution.h"
#include "services/statistics/normal_distribution.h"
#include "services/statistics/rand64.h"

namespace Orvane::Statistics {

int RunSelfTests(std::ostream& out, std::uint64_t replaySeed) {
  struct SelfTest {
    const char* name;
    std::function<bool(std::ostream&)> run;
  };
  // The gamma case has shape 4 and scale 0.5; its tail beyond 20 is negligible.
  const SelfTest tests[] = {
      {"ExponentialDistribution", ExponentialDistribution::Test},
      {"NormalDistribution", NormalDistribution::Test},
      {"LogNormalDistribution", LogNormalDistribution::Test},
      {"GammaDistribution",
       [](std::ostream& o) { return GammaDistribution::Test(o, 2, 1, 0, 20, 4096); }},
      {"Rand64", Rand64::Test},
  };

  // Must precede the tests, because generators read the replay seed when they are constructed.
  Rand64::ReplayClockSeed(replaySeed);
  int failed = 0;
  for (const SelfTest& test : tests) {
    // Stays false when the test throws, so an exception counts as a failure and the remaining
    // tests still run.
    bool passed = false;
    try {
      passed = test.run(out);
    } catch (const std::exception& error) {
      out << test.name << ": " << error.what() << '\n';
    }
    if (passed)
      out << test.name << ": passed\n";
    else
      out << test.name << ": FAILED (seed " << Rand64::lastClockSeed() << ")\n";
    if (!passed) ++failed;
  }
  // Without this, clock-seeded generators created later would keep repeating the replayed
  // sequence.
  Rand64::ReplayClockSeed(0);
  return failed;
}

}  // namespace Orvane::Statistics
