#include "engine/core/animation_curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Sample {
  float time, expected;
};

void ExpectSamples(const AnimationCurve& curve, std::initializer_list<Sample> samples) {
  for (const auto& s : samples) {
    SCOPED_TRACE(testing::Message() << "at " << s.time);
    EXPECT_NEAR(curve.Evaluate(s.time), s.expected, 1e-5);
  }
}

TEST(AnimationCurve, FactoryCurvesEvaluate) {
  struct Case {
    const char* name;
    AnimationCurve curve;
    std::initializer_list<Sample> samples;
  };
  const Case cases[] = {
      {"Linear", AnimationCurve::Linear(1, 2, 3, 6),
       {{1, 2}, {1.5f, 3}, {2, 4}, {2.5f, 5}, {3, 6}, {0, 2}, {10, 6}}},
      {"Linear falling", AnimationCurve::Linear(0, 1, 1, 0), {{0.25f, 0.75f}, {0.9f, 0.1f}}},
      // Flat tangents make the smooth step 3s^2 - 2s^3.
      {"EaseInOut", AnimationCurve::EaseInOut(0, 0, 2, 10),
       {{0, 0}, {0.5f, 10 * 0.15625f}, {1, 5}, {1.5f, 10 * 0.84375f}, {2, 10}, {-1, 0}, {3, 10}}},
      {"Constant", AnimationCurve::Constant(0, 4, 7), {{-1, 7}, {0, 7}, {1.3f, 7}, {4, 7}, {9, 7}}},
      {"Linear over no time", AnimationCurve::Linear(2, 5, 2, 9), {{0, 5}, {2, 5}, {3, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSamples(c.curve, c.samples);
  }
  EXPECT_EQ(AnimationCurve::Linear(2, 5, 2, 9).length(), 1);
  EXPECT_EQ(AnimationCurve::EaseInOut(0, 0, 2, 10).length(), 2);
}

TEST(AnimationCurve, NoKeysReadZeroAndOneKeyReadsItsValueEverywhere) {
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  const AnimationCurve one({{2, 4, 1, 1}});
  for (float t : {-5.0f, 2.0f, 7.0f}) EXPECT_EQ(one.Evaluate(t), 4.0f);
}

TEST(AnimationCurve, HermiteSegmentScalesTangentsByTheSegmentLength) {
  // Over [0, 2]: p0 = 1, p1 = 3, slopes 2 out of the first key and -1 into the second. At the
  // middle the Hermite basis gives (p0 + p1) / 2 + (m0 - m1) / 8 with m = slope * 2:
  // 2 + (4 + 2) / 8 = 2.75.
  const AnimationCurve curve({{0, 1, 0, 2}, {2, 3, -1, 0}});
  EXPECT_NEAR(curve.Evaluate(1), 2.75f, 1e-6);
  // s = 0.25: h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.84375f + 0.140625f * 4 + 0.15625f * 3 - 0.046875f * -2, 1e-6);
  // The keys' own values hold at their times whatever the tangents.
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 1);
  EXPECT_FLOAT_EQ(curve.Evaluate(2), 3);
}

TEST(AnimationCurve, InfiniteTangentOnEitherSideMakesAStep) {
  struct Case {
    const char* name;
    float outOfFirst, intoSecond;
  };
  const Case cases[] = {{"out", kInf, 0}, {"in", 0, kInf}, {"negative", -kInf, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AnimationCurve curve({{0, 1, 0, c.outOfFirst}, {1, 5, c.intoSecond, 0}, {2, 9, 0, 0}});
    EXPECT_EQ(curve.Evaluate(0), 1.0f);
    EXPECT_EQ(curve.Evaluate(0.999f), 1.0f);
    EXPECT_EQ(curve.Evaluate(1), 5.0f);  // the step lands on the next key at its time
    EXPECT_NEAR(curve.Evaluate(1.5f), 7.0f, 1e-6);  // the next segment is a normal one
  }
}

TEST(AnimationCurve, WrapModesContinueOutsideTheKeys) {
  // A ramp from 0 at t = 1 to 4 at t = 3.
  struct Case {
    WrapMode pre, post;
    std::initializer_list<Sample> samples;
  };
  const Case cases[] = {
      {WrapMode::Clamp, WrapMode::Clamp, {{-10, 0}, {0.5f, 0}, {3.5f, 4}, {100, 4}}},
      {WrapMode::Loop, WrapMode::Loop,
       {{3.5f, 1}, {4, 2}, {5, 0}, {6.5f, 3}, {0.5f, 3}, {-1, 0}, {-0.5f, 1}}},
      {WrapMode::PingPong, WrapMode::PingPong,
       {{3.5f, 3}, {4, 2}, {5, 0}, {5.5f, 1}, {0.5f, 1}, {-1, 4}, {-2, 2}}},
      // Each side follows its own mode.
      {WrapMode::Clamp, WrapMode::Loop, {{0, 0}, {-3, 0}, {3.5f, 1}}},
      {WrapMode::PingPong, WrapMode::Clamp, {{0, 2}, {4, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pre " << int(c.pre) << " post " << int(c.post));
    AnimationCurve curve = AnimationCurve::Linear(1, 0, 3, 4);
    curve.preWrapMode = c.pre;
    curve.postWrapMode = c.post;
    ExpectSamples(curve, c.samples);
    // Infinite times hold the end they run off instead of wrapping into NaN.
    EXPECT_EQ(curve.Evaluate(kInf), 4.0f);
    EXPECT_EQ(curve.Evaluate(-kInf), 0.0f);
  }
}

TEST(AnimationCurve, KeysStaySortedWhateverOrderTheyArrive) {
  AnimationCurve curve;
  curve.AddKey({2, 20, 0, 0});
  curve.AddKey({0, 0, 0, 0});
  curve.AddKey({3, 30, 0, 0});
  curve.AddKey({1, 10, 0, 0});
  ASSERT_EQ(curve.length(), 4);
  for (int i = 0; i < curve.length(); ++i) EXPECT_EQ(curve.keys()[i].time, float(i));
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 10);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 15);  // flat tangents, symmetric keys: the midpoint

  // The constructor sorts too, and the result is the same curve.
  const AnimationCurve built({{3, 30, 0, 0}, {1, 10, 0, 0}, {0, 0, 0, 0}, {2, 20, 0, 0}});
  EXPECT_EQ(built, curve);
  EXPECT_FALSE(built == AnimationCurve::Constant(0, 3, 0));

  // A second key at an existing time goes after it: the curve jumps there.
  curve.AddKey({1, 50, 0, 0});
  ASSERT_EQ(curve.length(), 5);
  EXPECT_EQ(curve.keys()[1].value, 10.0f);
  EXPECT_EQ(curve.keys()[2].value, 50.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 50);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5);
}

TEST(AnimationCurve, EqualityIncludesWrapModes) {
  AnimationCurve a = AnimationCurve::Linear(0, 0, 1, 1);
  AnimationCurve b = AnimationCurve::Linear(0, 0, 1, 1);
  EXPECT_EQ(a, b);
  b.postWrapMode = WrapMode::Loop;
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace engine
