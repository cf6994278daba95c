/*
 * Checks the engine's colour conversions between HSV, RGB and the gamma and linear forms, plus
 * colour blending. The tests walk tables of inputs and expected results and name the current row
 * with SCOPED_TRACE, so a failure tells which case broke. ColorNear compares alpha along with the
 * three channels, so a wrong alpha fails a case too. The RGB to HSV test gets its round-trip
 * colours from HSVToRGB, so a fault there can fail both tests.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"
#include "tests/engine/math/math_test_util.h"

namespace engine {
namespace {

using test::ColorNear;

TEST(Colors, HSVToRGBFollowsTheHexcone) {
  struct Case {
    float h, s, v;
    bool hdr;
    Color expected;
  };
  // At (0.25, 0.5, 0.8) the hue is halfway from yellow to green: red is 0.8 * (1 - 0.5 * 0.5) =
  // 0.6, green is the value 0.8 and blue is 0.8 * (1 - 0.5) = 0.4. The last row fixes where the
  // non-HDR clamp sits: the raw colour (1, 2, 2) clamps to white, while clamping the value first
  // would give (0.5, 1, 1).
  const Case cases[] = {
      {0, 1, 1, true, Color::red()},
      {1 / 3.0f, 1, 1, true, Color::green()},
      {2 / 3.0f, 1, 1, true, Color::blue()},
      {1 / 6.0f, 1, 1, true, {1, 1, 0}},
      {0.5f, 1, 1, true, {0, 1, 1}},
      {5 / 6.0f, 1, 1, true, {1, 0, 1}},
      {1, 1, 1, true, Color::red()},          // hue wraps
      {1.5f, 1, 1, true, {0, 1, 1}},
      {-1 / 3.0f, 1, 1, true, Color::blue()},
      {0.7f, 0, 0.5f, true, {0.5f, 0.5f, 0.5f}},  // no saturation: gray of the value
      {0.25f, 0.5f, 0.8f, true, {0.6f, 0.8f, 0.4f}},
      {0.9f, 1, 0, true, Color::black()},
      {0, 1, 2, true, {2, 0, 0}},              // HDR keeps values above one
      {0, 1, 2, false, Color::red()},
      {0.5f, 0.5f, 2, false, Color::white()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hsv " << c.h << ", " << c.s << ", " << c.v
                                    << (c.hdr ? " hdr" : ""));
    EXPECT_TRUE(ColorNear(Colors::HSVToRGB(c.h, c.s, c.v, c.hdr), c.expected, 1e-5));
  }
}

TEST(Colors, RGBToHSVInvertsHSVToRGB) {
  struct Case {
    Color rgb;
    float h, s, v;
  };
  const Case cases[] = {
      {Color::red(), 0, 1, 1},          {Color::blue(), 2 / 3.0f, 1, 1},
      {{1, 0, 1}, 5 / 6.0f, 1, 1},      {{0.6f, 0.8f, 0.4f}, 0.25f, 0.5f, 0.8f},
      {Color::black(), 0, 0, 0},        {Color::gray(), 0, 0, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.rgb));
    // -1 lies outside the expected results, so an output left unwritten fails.
    float h = -1, s = -1, v = -1;
    Colors::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5);
    EXPECT_NEAR(s, c.s, 1e-5);
    EXPECT_NEAR(v, c.v, 1e-5);
  }
  // Saturation and value stay above zero because gray and black no longer hold a hue. The hue
  // stops at 0.95, since 1 would come back as 0.
  for (int i = 0; i < 20; ++i) {
    for (float s : {0.2f, 0.7f, 1.0f}) {
      for (float v : {0.3f, 1.0f}) {
        const float h0 = i / 20.0f;
        SCOPED_TRACE(testing::Message() << "hsv " << h0 << ", " << s << ", " << v);
        float h = 0, s1 = 0, v1 = 0;
        Colors::RGBToHSV(Colors::HSVToRGB(h0, s, v), h, s1, v1);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 1);
        EXPECT_NEAR(h, h0, 1e-5);
        EXPECT_NEAR(s1, s, 1e-5);
        EXPECT_NEAR(v1, v, 1e-5);
      }
    }
  }
}

TEST(Colors, LerpAndAlpha) {
  struct Case {
    Color a, b;
    float t;
    Color expected;
  };
  const Case cases[] = {
      {Color::black(), Color::white(), 0.5f, {0.5f, 0.5f, 0.5f, 1}},
      {Color::black(), Color::white(), 2, Color::white()},
      {Color::red(), Color::blue(), -1, Color::red()},
      {Color::clear(), Color::white(), 0.25f, {0.25f, 0.25f, 0.25f, 0.25f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.a) + " -> " + test::Str(c.b));
    EXPECT_TRUE(ColorNear(Colors::Lerp(c.a, c.b, c.t), c.expected, 1e-6));
  }
  // Both alphas are 1, so alpha stays 1 while the other channels run on to 2.
  EXPECT_TRUE(ColorNear(Colors::LerpUnclamped(Color::black(), Color::white(), 2), {2, 2, 2, 1}, 1e-6));
  EXPECT_EQ(Colors::WithAlpha(Color::red(), 0.3f), Color(1, 0, 0, 0.3f));
}

TEST(Colors, GammaAndLinearUseTheSRGBCurve) {
  struct Case {
    float linear, gamma;
  };
  // The last two rows lie on the straight part of the curve near black, where gamma is 12.92 times
  // linear: 0.001 becomes 0.01292. The 0.5 row lies on the power part.
  const Case cases[] = {
      {0, 0}, {1, 1}, {0.21404114f, 0.5f}, {0.0030959752f, 0.04f}, {0.001f, 0.01292f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.linear << " <-> " << c.gamma);
    const Color g = Colors::Gamma({c.linear, c.linear, c.linear, 0.4f});
    const Color l = Colors::Linear({c.gamma, c.gamma, c.gamma, 0.4f});
    EXPECT_TRUE(ColorNear(g, {c.gamma, c.gamma, c.gamma, 0.4f}, 1e-5));  // alpha untouched
    EXPECT_TRUE(ColorNear(l, {c.linear, c.linear, c.linear, 0.4f}, 1e-5));
  }
}

}  // namespace
}  // namespace engine
