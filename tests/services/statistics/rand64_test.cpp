#include "services/statistics/rand64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace Orvane::Statistics {
namespace {

// The state that one Update turns into `after`: each xorshift stage inverted, last stage first.
std::uint64_t StateBefore(std::uint64_t after) {
  const auto undoRight = [](std::uint64_t y, int shift) {
    std::uint64_t x = y;
    for (int s = shift; s < 64; s += shift) x ^= y >> s;
    return x;
  };
  std::uint64_t x = undoRight(after, 4);
  x ^= x << 35;
  return undoRight(x, 21);
}

TEST(Rand64, SeedOneStepsToKnownState) {
  Rand64 random(1);
  EXPECT_EQ(random.x, 1u);
  random.Update();
  EXPECT_EQ(random.x, 36507222017u);
}

TEST(Rand64, NextDoubleStepsThenScalesStateMinusOne) {
  Rand64 random(1);
  // (36507222017 - 1) = 2^35 + 2^31, so r is exactly 2^-29 + 2^-33.
  EXPECT_EQ(random.NextDouble(), 0x1p-29 + 0x1p-33);
  EXPECT_EQ(random.x, 36507222017u);
}

TEST(Rand64, NegativeSeedIsReinterpretedAsUnsigned) {
  EXPECT_EQ(Rand64(-1).x, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(Rand64(std::numeric_limits<std::int64_t>::min()).x, std::uint64_t{1} << 63);
}

TEST(Rand64, ZeroSeedTakesTheClock) {
  const Rand64 clock;
  const Rand64 zero(0);
  EXPECT_NE(zero.x, 0u);
  // Both read the same clock moments apart: within a minute of 100 ns ticks.
  const std::uint64_t apart = zero.x > clock.x ? zero.x - clock.x : clock.x - zero.x;
  EXPECT_LT(apart, 600000000u);
}

TEST(Rand64, InverseHelperUndoesOneStep) {
  Rand64 random(1);
  random.x = StateBefore(0xDEADBEEFCAFEF00Du);
  random.Update();
  EXPECT_EQ(random.x, 0xDEADBEEFCAFEF00Du);
}

TEST(Rand64, NextDoubleRejectsStatesThatRoundToOne) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t stateAfterStep;
    bool throws;
  };
  // (x - 1) rounds up to 2^64 exactly for the 1023 largest states.
  const Case cases[] = {
      {kMax, true},
      {kMax - 1022, true},
      {kMax - 1023, false},
      {std::uint64_t{1} << 63, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stateAfterStep);
    Rand64 random(1);
    random.x = StateBefore(c.stateAfterStep);
    if (c.throws) {
      try {
        random.NextDouble();
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Rand64.NextDouble() : BAKANA: x=" + std::to_string(c.stateAfterStep) + " r=1");
      }
    } else {
      const double r = random.NextDouble();
      EXPECT_GE(r, 0.0);
      EXPECT_LT(r, 1.0);
    }
  }
}

TEST(Rand64, RangeStaysWithinBoundsAndReachesEveryValue) {
  struct Case {
    std::uint64_t min;
    std::uint64_t maxExclusive;
  };
  const Case cases[] = {
      {10, 20},
      {0, 1},
      {std::numeric_limits<std::uint64_t>::max() - 5, std::numeric_limits<std::uint64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    Rand64 random(12345);
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t value = random.Range(c.min, c.maxExclusive);
      ASSERT_GE(value, c.min);
      ASSERT_LT(value, c.maxExclusive);
      seen.insert(value);
    }
    EXPECT_EQ(seen.size(), c.maxExclusive - c.min);
  }
}

TEST(Rand64, RangeTakesOneStepThenTheRemainder) {
  Rand64 random(1);
  // 36507222017 mod 10 = 7.
  EXPECT_EQ(random.Range(10, 20), 17u);
  EXPECT_EQ(random.x, 36507222017u);
}

}  // namespace
}  // namespace Orvane::Statistics
