#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace engine {
namespace {

std::vector<int> Draws(Random& random, int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(random.Range(0, 1000000));
  return values;
}

TEST(RandomTest, SequencesAreReproducible) {
  Random a(42), b(42);
  EXPECT_EQ(Draws(a, 100), Draws(b, 100));

  // InitState restarts the sequence the constructor gives.
  Random c(7);
  const std::vector<int> first = Draws(c, 50);
  c.InitState(7);
  EXPECT_EQ(Draws(c, 50), first);

  // A saved state replays from that point, across every kind of draw.
  Random d(9);
  Draws(d, 10);
  const Random::State saved = d.state();
  const float v1 = d.value();
  const Vector3 s1 = d.insideUnitSphere();
  const Vector2 c1 = d.insideUnitCircle();
  Random e(12345);
  e.setState(saved);
  EXPECT_EQ(e.value(), v1);
  EXPECT_EQ(e.insideUnitSphere(), s1);
  EXPECT_EQ(e.insideUnitCircle(), c1);
  EXPECT_EQ(e.state(), d.state());
}

TEST(RandomTest, NearbySeedsGiveUnrelatedSequences) {
  std::set<std::vector<int>> starts;
  for (int seed = 0; seed < 16; ++seed) {
    Random random(static_cast<std::uint32_t>(seed));
    starts.insert(Draws(random, 3));
  }
  EXPECT_EQ(starts.size(), 16u);
}

TEST(RandomTest, IntRangeStaysInBoundsAndReachesBothEnds) {
  struct Case {
    int min, max;
    int lowest, highest;  // the values that must and only may appear
  };
  const Case cases[] = {
      {0, 10, 0, 9},       {-5, 5, -5, 4}, {-10, -3, -10, -4}, {7, 8, 7, 7},
      {3, 3, 3, 3},        // empty range gives min
      {5, 0, 1, 5},        // reversed: (max, min]
      {-2, -6, -5, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Range(" << c.min << ", " << c.max << ")");
    Random random(1);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
      const int v = random.Range(c.min, c.max);
      ASSERT_GE(v, c.lowest);
      ASSERT_LE(v, c.highest);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.highest - c.lowest + 1);
  }

  // The widest range must not overflow.
  Random random(2);
  int negative = 0;
  for (int i = 0; i < 1000; ++i) {
    const int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative += v < 0;
  }
  EXPECT_GT(negative, 400);
  EXPECT_LT(negative, 600);
}

TEST(RandomTest, FloatRangeStaysWithinItsBounds) {
  struct Case {
    float min, max;
  };
  const Case cases[] = {{0, 1}, {-2.5f, 3}, {5, 5}, {3, -1}, {-1e6f, 1e6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Range(" << c.min << ", " << c.max << ")");
    Random random(3);
    const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 5000; ++i) {
      const float v = random.Range(c.min, c.max);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    // The draws spread over the whole range, not a corner of it.
    EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
    EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
  }
}

TEST(RandomTest, IntRangeIsRoughlyUniform) {
  Random random(4);
  int buckets[10] = {};
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) ++buckets[random.Range(0, 10)];
  for (int b = 0; b < 10; ++b) {
    EXPECT_NEAR(buckets[b], draws / 10, draws / 10 * 0.05) << "bucket " << b;
  }
}

// Uniform in area or volume: the share of points within half the radius is 1/4 in the disc and
// 1/8 in the ball; a radius drawn without the square or cube root would give 1/2.
TEST(RandomTest, GeometricDrawsAreUniformInTheirShapes) {
  Random random(5);
  const int draws = 20000;
  int innerDisc = 0, innerBall = 0;
  Vector3 surfaceSum{0};
  for (int i = 0; i < draws; ++i) {
    const Vector2 c = random.insideUnitCircle();
    const Vector3 s = random.insideUnitSphere();
    const Vector3 o = random.onUnitSphere();
    ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
    ASSERT_LE(glm::length(s), 1.0f + 1e-6f);
    ASSERT_NEAR(glm::length(o), 1.0f, 1e-5f);
    innerDisc += glm::length(c) < 0.5f;
    innerBall += glm::length(s) < 0.5f;
    surfaceSum += o;
  }
  EXPECT_NEAR(innerDisc / double(draws), 0.25, 0.02);
  EXPECT_NEAR(innerBall / double(draws), 0.125, 0.02);
  const Vector3 mean = surfaceSum / float(draws);
  EXPECT_LT(glm::length(mean), 0.03f);  // no side of the sphere is favoured
}

}  // namespace
}  // namespace engine
