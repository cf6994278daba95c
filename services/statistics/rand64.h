// 64-bit xorshift random generator with the fixed shift triple 21, 35, 4.
#pragma once

#include <cstdint>
#include <ostream>

namespace Orvane::Statistics {

class Rand64 {
 public:
  // Seeded from the local wall-clock time in 100-nanosecond ticks.
  Rand64();
  // `seed` reinterpreted as unsigned; 0 takes the clock instead, since a zero state never leaves 0.
  explicit Rand64(std::int64_t seed);

  // One xorshift step: x ^= x >> 21; x ^= x << 35; x ^= x >> 4.
  void Update();

  // One step, then (x - 1) * 2^-64, in [0, 1). Throws std::runtime_error for the 1023 largest
  // states, where (x - 1) rounds up to 2^64 in double precision.
  double NextDouble();

  // One step, then min + x mod (maxExclusive - min). Requires maxExclusive > min.
  std::uint64_t Range(std::uint64_t min, std::uint64_t maxExclusive);

  // Draws 100000 values from a clock-seeded generator into 100000 bins and writes
  // "Average: <mean> filled=<non-empty bins>" as one message. True when the mean and the bin
  // filling are within what a uniform generator gives.
  static bool Test(std::ostream& out);

  // The state the last clock-seeded generator started from, so a self-test that failed on a clock
  // seed can be told and replayed.
  static std::uint64_t lastClockSeed();
  // While not 0, generators seeded "from the clock" start from `seed` instead (replaying a run).
  static void ReplayClockSeed(std::uint64_t seed);

  // The generator state; never 0.
  std::uint64_t x;
};

}  // namespace Orvane::Statistics
