/*
 * Advances a 64-bit xorshift state and turns each new state into a double or a bounded integer.
 * Generators without an explicit non-zero seed start from ClockSeed, which prefers the replay seed
 * over the clock and records its choice in a process-wide atomic. Replaying a run therefore means
 * setting the replay seed before the generators are constructed.
 */
#include "services/statistics/rand64.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/statistics/number_format.h"

namespace Orvane::Statistics {

namespace {

// Ticks of 100 ns from 0001-01-01 to 1970-01-01, so clock seeds count from the common-era origin.
constexpr std::int64_t kTicksToUnixEpoch = 621355968000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

// Adds the local UTC offset to the tick count; if localtime_r fails, the count stays in UTC.
std::uint64_t LocalClockTicks() {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  const auto now = std::chrono::system_clock::now();
  std::int64_t ticks =
      std::chrono::duration_cast<Ticks>(now.time_since_epoch()).count() + kTicksToUnixEpoch;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  if (localtime_r(&seconds, &local) != nullptr) ticks += local.tm_gmtoff * kTicksPerSecond;
  const auto state = static_cast<std::uint64_t>(ticks);
  // Zero is replaced because xorshift could never leave it.
  return state != 0 ? state : 1;
}

// Shared by the whole process: while it is set, every clock-seeded generator starts from the same
// state.
std::atomic<std::uint64_t> g_replaySeed{0};
std::atomic<std::uint64_t> g_lastClockSeed{0};

std::uint64_t ClockSeed() {
  const std::uint64_t replay = g_replaySeed.load();
  const std::uint64_t seed = replay != 0 ? replay : LocalClockTicks();
  // Recorded for replays too, so a replay that fails reports the same seed again.
  g_lastClockSeed = seed;
  return seed;
}

}  // namespace

Rand64::Rand64() : x(ClockSeed()) {}

Rand64::Rand64(std::int64_t seed) : x(seed != 0 ? static_cast<std::uint64_t>(seed) : ClockSeed()) {}

std::uint64_t Rand64::lastClockSeed() { return g_lastClockSeed.load(); }

void Rand64::ReplayClockSeed(std::uint64_t seed) { g_replaySeed = seed; }

// Each step works on the result of the one before, so their order matters. Each is also
// invertible, so a non-zero state never becomes 0.
void Rand64::Update() {
  x ^= x >> 21;
  x ^= x << 35;
  x ^= x >> 4;
}

double Rand64::NextDouble() {
  Update();
  // A non-zero x keeps x - 1 from wrapping: state 1 gives 0, and state 2^63 + 1 gives 0.5.
  const double r = static_cast<double>(x - 1) * 5.421010862427522e-20;
  if (r >= 1) {
    throw std::runtime_error("Rand64.NextDouble() : BAKANA: x=" + std::to_string(x) +
                             " r=" + FormatNumber(r));
  }
  return r;
}

std::uint64_t Rand64::Range(std::uint64_t min, std::uint64_t maxExclusive) {
  assert(maxExclusive > min);
  Update();
  // With min 10, maxExclusive 13 and state 8, the span is 3 and the result 10 + 8 % 3 = 12.
  const std::uint64_t span = maxExclusive - min;
  // An empty range would divide by zero; it yields min instead.
  return span == 0 ? min : min + x % span;
}

bool Rand64::Test(std::ostream& out) {
  constexpr int kDraws = 100000;
  constexpr int kBins = 100000;
  Rand64 random;
  std::vector<int> bins(kBins, 0);
  double sum = 0;
  for (int i = 0; i < kDraws; ++i) {
    const double r = random.NextDouble();
    sum += r;
    ++bins[static_cast<std::size_t>(r * kBins)];
  }
  int filled = 0;
  for (const int count : bins) {
    if (count > 0) ++filled;
  }
  const double average = sum / kDraws;
  out << "Average: " + FormatNumber(average) + " filled=" + std::to_string(filled) << '\n';

  // A uniform generator fills 1 - (1 - 1/bins)^draws of the bins, about 63212 here with a spread
  // near 100; the mean's spread is about 0.001.
  const double expectedFilled =
      kBins * (1.0 - std::pow(1.0 - 1.0 / kBins, static_cast<double>(kDraws)));
  return std::fabs(average - 0.5) < 0.01 && std::fabs(filled - expectedFilled) < 1000;
}

}  // namespace Orvane::Statistics
