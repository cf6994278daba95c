/*
 * Checks EvaluateEase, which maps a time and a duration to a progress value, and the table that
 * ties eases to their names. Some tests run through the whole table for rules shared by many
 * curves, such as pinned ends and steady rise, while others compare single points with formulas
 * worked out here in double precision. The two optional arguments change meaning with the ease:
 * overshoot for the back curves, amplitude and period for elastic, flash count and power for the
 * flash curves. Calls that leave them out therefore also pin the engine's default values.
 */
#include "engine/math/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>

namespace engine {
namespace {

// Reads the eases from the name table, so an ease added there joins the loops below without a
// change here. Unset and the flash eases are part of the list.
std::vector<Ease> AllEases() {
  std::vector<Ease> out;
  for (const auto& [name, ease] : EaseNames()) out.push_back(ease);
  return out;
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneAndIsContinuousThere) {
  for (Ease ease : AllEases()) {
    SCOPED_TRACE(std::string(EaseName(ease)));
    // The ends are compared exactly, because a finished tween must land on its target and not a
    // rounding error away from it.
    EXPECT_EQ(EvaluateEase(ease, 0, 2), 0.0f);
    EXPECT_EQ(EvaluateEase(ease, 2, 2), 1.0f);
    // Just inside the ends the curves must already be close: a wrong formula that only the
    // pinned ends hide shows up here.
    EXPECT_NEAR(EvaluateEase(ease, 2e-6f, 2), 0.0f, 0.01f);
    // The tolerance leaves room for curves that are steep or start with a small jump: a fraction
    // of 1e-6 from its flat-out end, InCirc is still about sqrt(2e-6) = 0.0014 short of one, and
    // the exponential curves are about 2^-10 = 0.001 off.
    EXPECT_NEAR(EvaluateEase(ease, 2 - 2e-6f, 2), 1.0f, 0.01f);
  }
}

TEST(Ease, OutOfRangeTimesAndDegenerateDurationsClamp) {
  for (Ease ease : {Ease::OutElastic, Ease::InBack, Ease::OutBounce, Ease::Linear}) {
    SCOPED_TRACE(std::string(EaseName(ease)));
    EXPECT_EQ(EvaluateEase(ease, -1, 2), 0.0f);
    EXPECT_EQ(EvaluateEase(ease, 5, 2), 1.0f);
    // NaN compares false with everything, so a plain range check would let it through into the
    // curve. It has to count as the start.
    EXPECT_EQ(EvaluateEase(ease, std::numeric_limits<float>::quiet_NaN(), 2), 0.0f);
    EXPECT_EQ(EvaluateEase(ease, 0, 0), 1.0f);  // a zero-length tween is complete at once
    EXPECT_EQ(EvaluateEase(ease, 1, -1), 1.0f);
  }
}

struct KnownValue {
  Ease ease;
  float t;  // fraction of the duration
  // Kept in double so that the formulas in the table are not rounded to float before the
  // comparison.
  double expected;
};

TEST(Ease, KnownValuesMatchTheClassicCurves) {
  constexpr double kPi = std::numbers::pi;
  // The default overshoot. The rows call EvaluateEase without extra arguments, so a changed
  // default breaks the back and elastic rows.
  const double s = 1.70158;
  // InOutBack squeezes each half into half the time and uses this larger overshoot, about 2.595.
  const double s2 = s * 1.525;
  // The InOut rows follow from the In curve at double speed and half height: InOutCubic at 0.25 is
  // 0.5 * 0.5^3 = 0.0625. OutBounce at 0.5 falls in the second arc, centred on 1.5 / 2.75: 7.5625
  // * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625. InBounce is one minus OutBounce at the mirrored
  // time.
  const KnownValue cases[] = {
      {Ease::Linear, 0.3f, 0.3},
      {Ease::InSine, 0.5f, 1 - std::sqrt(0.5)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5)},
      {Ease::InOutSine, 0.25f, (1 - std::sqrt(0.5)) / 2},
      {Ease::InQuad, 0.5f, 0.25},
      {Ease::OutQuad, 0.5f, 0.75},
      {Ease::Unset, 0.5f, 0.75},  // the default ease is OutQuad
      {Ease::Unset, 0.2f, 0.36},
      {Ease::InOutQuad, 0.25f, 0.125},
      {Ease::InOutQuad, 0.75f, 0.875},
      {Ease::InCubic, 0.5f, 0.125},
      {Ease::OutCubic, 0.5f, 0.875},
      {Ease::InOutCubic, 0.5f, 0.5},
      {Ease::InOutCubic, 0.25f, 0.0625},
      {Ease::InOutCubic, 0.75f, 0.9375},
      {Ease::InQuart, 0.5f, 0.0625},
      {Ease::OutQuart, 0.5f, 0.9375},
      {Ease::InOutQuart, 0.75f, 1 - 0.5 * 0.0625},
      {Ease::InQuint, 0.5f, 0.03125},
      {Ease::OutQuint, 0.5f, 0.96875},
      {Ease::InOutQuint, 0.25f, 0.5 * 0.03125},
      {Ease::InExpo, 0.5f, std::pow(2.0, -5)},
      {Ease::OutExpo, 0.5f, 1 - std::pow(2.0, -5)},
      {Ease::InOutExpo, 0.25f, 0.5 * std::pow(2.0, -5)},
      {Ease::InOutExpo, 0.5f, 0.5},
      {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75)},
      {Ease::InOutCirc, 0.25f, (1 - std::sqrt(0.75)) / 2},
      {Ease::InBack, 0.5f, 0.25 * ((s + 1) * 0.5 - s)},
      {Ease::OutBack, 0.5f, 0.25 * ((s + 1) * -0.5 + s) + 1},
      {Ease::InOutBack, 0.25f, 0.5 * 0.25 * ((s2 + 1) * 0.5 - s2)},
      {Ease::InOutBack, 0.5f, 0.5},
      {Ease::OutBounce, 0.5f, 0.765625},
      {Ease::OutBounce, 0.2f, 7.5625 * 0.04},
      {Ease::OutBounce, 0.8f, 7.5625 * std::pow(0.8 - 2.25 / 2.75, 2) + 0.9375},
      {Ease::OutBounce, 0.95f, 7.5625 * std::pow(0.95 - 2.625 / 2.75, 2) + 0.984375},
      {Ease::InBounce, 0.5f, 1 - 0.765625},
      {Ease::InOutBounce, 0.25f, 0.5 * (1 - 0.765625)},
      {Ease::InOutBounce, 0.75f, 0.5 + 0.5 * 0.765625},
      // Elastic with amplitude 1.70158, period 0.3: the sine's phase shift is asin(1 / a).
      {Ease::OutElastic, 0.5f,
       s * std::pow(2.0, -5) * std::sin((0.5 - 0.3 / (2 * kPi) * std::asin(1 / s)) * 2 * kPi / 0.3) +
           1},
      {Ease::InElastic, 0.5f,
       -s * std::pow(2.0, -5) *
           std::sin((-0.5 - 0.3 / (2 * kPi) * std::asin(1 / s)) * 2 * kPi / 0.3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << EaseName(c.ease) << " at " << c.t);
    EXPECT_NEAR(EvaluateEase(c.ease, c.t, 1), c.expected, 1e-5);
    // The duration only scales time.
    EXPECT_NEAR(EvaluateEase(c.ease, c.t * 4, 4), c.expected, 1e-5);
  }
}

TEST(Ease, BackAndElasticOvershootAndTheirParametersMatter) {
  // Back pulls below zero early and pushes past one late, by more with a larger overshoot.
  EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f, 1), 0.0f);
  EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f, 1), 1.0f);
  EXPECT_LT(EvaluateEase(Ease::InOutBack, 0.1f, 1), 0.0f);
  EXPECT_GT(EvaluateEase(Ease::InOutBack, 0.9f, 1), 1.0f);
  // InBack is t^2 * ((s + 1) * t - s). At 0.2 the default gives about -0.046 and an overshoot of 3
  // gives 0.04 * (0.8 - 3) = -0.088.
  EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f, 1, 3), EvaluateEase(Ease::InBack, 0.2f, 1));
  EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 1, 0), 0.125f, 1e-6);  // no overshoot is cubic

  // OutElastic rings around one; an explicit period changes the ringing.
  float peak = 0;
  for (int i = 1; i < 100; ++i) peak = std::max(peak, EvaluateEase(Ease::OutElastic, i / 100.0f, 1));
  EXPECT_GT(peak, 1.0f);
  // With amplitude 1 the phase shift is a quarter period. A period of 0.6 then puts the sine at
  // its top at 0.3, giving 1 + 2^-3 = 1.125, where a period of 0.3 gives 0.875. The amplitude has
  // to be at least one because the shift takes asin(1 / amplitude), and 1 / 0.2 = 5 has no
  // arcsine.
  EXPECT_NE(EvaluateEase(Ease::OutElastic, 0.3f, 1, 1, 0.6f),
            EvaluateEase(Ease::OutElastic, 0.3f, 1, 1, 0));
  // An amplitude below one is raised to one.
  EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutElastic, 0.3f, 1, 0.2f),
                  EvaluateEase(Ease::OutElastic, 0.3f, 1, 1));
}

TEST(Ease, NonOvershootingEasesRiseMonotonically) {
  // Bounce and flash eases are listed as well, because what matters here is that a curve falls
  // back on its way, even if it stays between zero and one.
  const std::set<Ease> overshooting = {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
                                       Ease::InBack,    Ease::OutBack,    Ease::InOutBack,
                                       Ease::InBounce,  Ease::OutBounce,  Ease::InOutBounce,
                                       Ease::Flash,     Ease::InFlash,    Ease::OutFlash,
                                       Ease::InOutFlash};
  for (Ease ease : AllEases()) {
    if (overshooting.contains(ease)) continue;
    SCOPED_TRACE(std::string(EaseName(ease)));
    // Stands for step 0, which is pinned to zero, so the loop can begin at step 1.
    float previous = 0;
    for (int i = 1; i <= 200; ++i) {
      const float v = EvaluateEase(ease, i / 200.0f, 1);
      ASSERT_GE(v, previous) << "at step " << i;
      ASSERT_LE(v, 1.0f);
      previous = v;
    }
  }
}

TEST(Ease, BounceStaysInRangeAndTouchesGroundBetweenBounces) {
  for (int i = 0; i <= 200; ++i) {
    const float v = EvaluateEase(Ease::OutBounce, i / 200.0f, 1);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f + 1e-6f);
  }
  // The joins between bounces land on one.
  EXPECT_NEAR(EvaluateEase(Ease::OutBounce, 1 / 2.75f, 1), 1.0f, 1e-5);
  // Here the second arc ends: 7.5625 is 2.75 squared, so 7.5625 * (0.5 / 2.75)^2 + 0.75 = 0.25 +
  // 0.75 = 1. A wrong arc centre or offset would leave a jump at the join.
  EXPECT_NEAR(EvaluateEase(Ease::OutBounce, 2 / 2.75f, 1), 1.0f, 1e-5);
  EXPECT_NEAR(EvaluateEase(Ease::OutBounce, 2.5f / 2.75f, 1), 1.0f, 1e-5);
}

TEST(Ease, FlashCountsFlashesAndDampsThemWithThePower) {
  // Counts the returns to the bottom between the start and the end.
  auto dips = [](Ease ease, float flashes, float power) {
    int count = 0;
    // a, b and c are three samples in a row that slide along the curve. The first window starts at
    // time zero, so neither the start nor the end can be taken for a dip.
    float a = EvaluateEase(ease, 0, 1, flashes, power);
    float b = EvaluateEase(ease, 0.001f, 1, flashes, power);
    for (int i = 2; i <= 1000; ++i) {
      const float c = EvaluateEase(ease, i / 1000.0f, 1, flashes, power);
      // Both comparisons are strict, so a flat stretch does not count and one bottom is not
      // counted twice.
      if (b < a && b < c) ++count;
      a = b;
      b = c;
    }
    return count;
  };
  EXPECT_EQ(dips(Ease::Flash, 1, 0), 0);
  // Three flashes rise, fall, rise, fall and rise again, which leaves two bottoms between the
  // peaks.
  EXPECT_EQ(dips(Ease::Flash, 3, 0), 2);
  EXPECT_EQ(dips(Ease::InFlash, 4, 0), 3);
  EXPECT_EQ(dips(Ease::OutFlash, 4, 0), 3);
  EXPECT_EQ(dips(Ease::InOutFlash, 2.4f, 0), 1);  // rounded to two flashes

  // Power 0: every flash goes all the way; a positive power leaves the later dips shallower.
  EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.4f, 1, 3, 0), 0.0f, 1e-6);  // the bottom of dip one
  EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.2f, 1, 3, 0), 1.0f, 1e-6);  // the first peak
  // Each stroke of three flashes takes a fifth of the time, so 0.8 is the second bottom. At power
  // 0 it would be zero.
  EXPECT_GT(EvaluateEase(Ease::Flash, 0.8f, 1, 3, 2), 0.5f);
  for (int i = 0; i <= 100; ++i) {
    const float v = EvaluateEase(Ease::InOutFlash, i / 100.0f, 1, 5, 1);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST(Ease, NamesRoundTripAndAreTheEnumeratorNames) {
  const auto& names = EaseNames();
  // Holds only while the enumerators run from zero without gaps and InOutFlash stays last. It is
  // an ASSERT because the loop relies on the table having this shape.
  ASSERT_EQ(names.size(), static_cast<std::size_t>(Ease::InOutFlash) + 1);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& [name, ease] = names[i];
    EXPECT_EQ(static_cast<std::size_t>(ease), i);
    EXPECT_EQ(EaseName(ease), name);
    EXPECT_EQ(EaseFromName(name), ease);
    EXPECT_TRUE(seen.insert(name).second) << name;
  }
  // The loop above compares the table with functions that may read the same table, so a few names
  // are spelled out here.
  const std::pair<Ease, std::string_view> spot[] = {
      {Ease::Unset, "Unset"},         {Ease::Linear, "Linear"},
      {Ease::InOutSine, "InOutSine"}, {Ease::OutBounce, "OutBounce"},
      {Ease::InOutElastic, "InOutElastic"}, {Ease::InOutFlash, "InOutFlash"},
  };
  for (const auto& [ease, name] : spot) EXPECT_EQ(EaseName(ease), name);

  // Lookup is exact: case, spaces and partial names all matter, and the empty name belongs to no
  // ease.
  for (std::string_view bad : {"", "outquad", "OutQuad ", "Out Quad", "Bounce"}) {
    EXPECT_FALSE(EaseFromName(bad).has_value()) << "'" << bad << "'";
  }
  EXPECT_EQ(EaseName(static_cast<Ease>(999)), "");
}

}  // namespace
}  // namespace engine
