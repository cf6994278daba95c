/*
 * Computes eased progress from a time and a duration, and maps eases to and from their names.
 * EvaluateEase settles everything at or beyond the ends, so the curves below it run only for times
 * strictly between 0 and a positive duration and can divide by that duration. Evaluate then picks
 * the formula by enum value, working out the short ones in place and passing the Bounce, Elastic
 * and Flash families to helpers. The name functions all read one constant table, whose order is
 * checked at compile time.
 */
#include "engine/math/ease.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace engine {
namespace {

// The curves run in double and round to float once, at the end.
constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoPi = kPi * 2;

// The curves take the clamped time t in [0, d] with d > 0, as the classic definitions do.

double OutBounce(double t, double d) {
  // Four parabolas joined where each reaches 1. The factor 7.5625 is 2.75 squared, so the first
  // arc hits 1 at t = 1/2.75; the added constants are the low points of the later arcs, for
  // example 0.75 at t = 1.5/2.75. Changing one constant alone opens a jump at a join.
  t /= d;
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

double InBounce(double t, double d) { return 1 - OutBounce(d - t, d); }

double InOutBounce(double t, double d) {
  // Each half runs a whole bounce at double speed and half height. At t = d/2 the second branch
  // gives 0 * 0.5 + 0.5, which is where the first half ends.
  if (t < d * 0.5) return InBounce(t * 2, d) * 0.5;
  return OutBounce(t * 2 - d, d) * 0.5 + 0.5;
}

// Phase offset of the Elastic sine: an amplitude below 1 is raised to 1 (the curve would not
// reach its end value otherwise).
double ElasticShift(double& amplitude, double period) {
  if (amplitude < 1) {
    amplitude = 1;
    return period / 4;
  }
  // The shift is chosen so that amplitude * sin(shift * 2 pi / period) is exactly 1, which is what
  // makes the curves meet their ends. Amplitude 2 gives asin(0.5) = pi/6, a shift of period/12.
  // The amplitude goes by reference because the callers must multiply by the raised value.
  return period / kTwoPi * std::asin(1 / amplitude);
}

double InElastic(double t, double d, double amplitude, double period) {
  if (t == 0) return 0;
  // The division happens inside the test, so from here on t is a fraction of d, while d and period
  // stay in time units.
  if ((t /= d) == 1) return 1;
  if (period == 0) period = d * 0.3;
  const double s = ElasticShift(amplitude, period);
  t -= 1;
  // The envelope grows from 2^-10 to 1 as t runs from -1 to 0. At t = 0 the sine is -1/amplitude,
  // so the leading minus lands the curve on 1.
  return -(amplitude * std::pow(2.0, 10 * t) * std::sin((t * d - s) * kTwoPi / period));
}

double OutElastic(double t, double d, double amplitude, double period) {
  if (t == 0) return 0;
  if ((t /= d) == 1) return 1;
  if (period == 0) period = d * 0.3;
  const double s = ElasticShift(amplitude, period);
  return amplitude * std::pow(2.0, -10 * t) * std::sin((t * d - s) * kTwoPi / period) + 1;
}

double InOutElastic(double t, double d, double amplitude, double period) {
  if (t == 0) return 0;
  // Measured in half durations, t covers 0 to 2, and the later subtraction centres it on 0. At
  // that centre amplitude * wave is -1, so both return formulas give 0.5 and the halves join.
  if ((t /= d * 0.5) == 2) return 1;
  if (period == 0) period = d * (0.3 * 1.5);
  const double s = ElasticShift(amplitude, period);
  t -= 1;
  const double wave = std::sin((t * d - s) * kTwoPi / period);
  if (t < 0) return -0.5 * (amplitude * std::pow(2.0, 10 * t) * wave);
  return amplitude * std::pow(2.0, -10 * t) * wave * 0.5 + 1;
}

double Flash(double g, double flashes, double power) {
  const double n = std::max(1.0, std::round(flashes));
  // An odd number of half turns puts the wave at 1 when g is 1. Two flashes give cos(3 * pi * g):
  // peaks at g = 1/3 and 1, with a dip to 0 at 2/3.
  const double wave = 0.5 * (1 - std::cos(kPi * (2 * n - 1) * g));
  const double depth = std::pow(1 - g, std::max(power, 0.0));
  return g + (wave - g) * depth;
}

double Evaluate(Ease ease, double t, double d, double s, double period) {
  switch (ease) {
    case Ease::Linear: return t / d;
    case Ease::InSine: return 1 - std::cos(t / d * kHalfPi);
    case Ease::OutSine: return std::sin(t / d * kHalfPi);
    case Ease::InOutSine: return -0.5 * (std::cos(kPi * t / d) - 1);
    case Ease::InQuad: t /= d; return t * t;
    case Ease::Unset:
    case Ease::OutQuad: t /= d; return -t * (t - 2);
    case Ease::InOutQuad:
      // All the InOut curves rescale t inside the condition, so the code after it sees t from 1 to
      // 2, not the original time. Both formulas give 0.5 at the middle.
      if ((t /= d * 0.5) < 1) return 0.5 * t * t;
      t -= 1;
      return -0.5 * (t * (t - 2) - 1);
    case Ease::InCubic: t /= d; return t * t * t;
    case Ease::OutCubic: t = t / d - 1; return t * t * t + 1;
    case Ease::InOutCubic:
      if ((t /= d * 0.5) < 1) return 0.5 * t * t * t;
      t -= 2;
      return 0.5 * (t * t * t + 2);
    case Ease::InQuart: t /= d; return t * t * t * t;
    // An even power loses the sign of the negative t, so the quartic is subtracted from 1 where
    // the cubic and quintic forms add.
    case Ease::OutQuart: t = t / d - 1; return -(t * t * t * t - 1);
    case Ease::InOutQuart:
      if ((t /= d * 0.5) < 1) return 0.5 * t * t * t * t;
      t -= 2;
      return -0.5 * (t * t * t * t - 2);
    case Ease::InQuint: t /= d; return t * t * t * t * t;
    case Ease::OutQuint: t = t / d - 1; return t * t * t * t * t + 1;
    case Ease::InOutQuint:
      if ((t /= d * 0.5) < 1) return 0.5 * t * t * t * t * t;
      t -= 2;
      return 0.5 * (t * t * t * t * t + 2);
    // The exponential curves never reach their ends on their own; the ends are pinned.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0, 10 * (t / d - 1));
    case Ease::OutExpo: return t == d ? 1 : 1 - std::pow(2.0, -10 * t / d);
    case Ease::InOutExpo:
      if (t == 0) return 0;
      if (t == d) return 1;
      if ((t /= d * 0.5) < 1) return 0.5 * std::pow(2.0, 10 * (t - 1));
      return 0.5 * (2 - std::pow(2.0, -10 * (t - 1)));
    case Ease::InCirc: t /= d; return -(std::sqrt(1 - t * t) - 1);
    case Ease::OutCirc: t = t / d - 1; return std::sqrt(1 - t * t);
    case Ease::InOutCirc:
      if ((t /= d * 0.5) < 1) return -0.5 * (std::sqrt(1 - t * t) - 1);
      t -= 2;
      return 0.5 * (std::sqrt(1 - t * t) + 1);
    case Ease::InElastic: return InElastic(t, d, s, period);
    case Ease::OutElastic: return OutElastic(t, d, s, period);
    case Ease::InOutElastic: return InOutElastic(t, d, s, period);
    // The value is negative while t < s / (s + 1). With the default 1.70158 that is up to about t
    // = 0.63, with a lowest point near -0.1.
    case Ease::InBack: t /= d; return t * t * ((s + 1) * t - s);
    case Ease::OutBack: t = t / d - 1; return t * t * ((s + 1) * t + s) + 1;
    case Ease::InOutBack:
      // Each half is drawn at half height, so s is enlarged to keep the overshoot the same:
      // 1.70158 becomes about 2.595, and the dip is again about -0.1.
      s *= 1.525;
      if ((t /= d * 0.5) < 1) return 0.5 * (t * t * ((s + 1) * t - s));
      t -= 2;
      return 0.5 * (t * t * ((s + 1) * t + s) + 2);
    case Ease::InBounce: return InBounce(t, d);
    case Ease::OutBounce: return OutBounce(t, d);
    case Ease::InOutBounce: return InOutBounce(t, d);
    case Ease::Flash: return Flash(t / d, s, period);
    // The inner call shapes the progress that Flash receives. The Quad curves ignore s and period,
    // hence the zeros.
    case Ease::InFlash: return Flash(Evaluate(Ease::InQuad, t, d, 0, 0), s, period);
    case Ease::OutFlash: return Flash(Evaluate(Ease::OutQuad, t, d, 0, 0), s, period);
    case Ease::InOutFlash: return Flash(Evaluate(Ease::InOutQuad, t, d, 0, 0), s, period);
  }
  return Evaluate(Ease::Unset, t, d, s, period);  // a value outside the enum
}

struct NamedEase {
  std::string_view name;
  Ease ease;
};

// In enum order, so the enum value indexes the table.
constexpr NamedEase kNames[] = {
    {"Unset", Ease::Unset},
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
    {"Flash", Ease::Flash},
    {"InFlash", Ease::InFlash},
    {"OutFlash", Ease::OutFlash},
    {"InOutFlash", Ease::InOutFlash},
};

// A skipped or swapped entry fails the build: without InSine, OutSine (value 3) would sit at index
// 2. The final comparison assumes InOutFlash is the last enumerator, so appending another one
// means changing that line too.
constexpr bool TableInEnumOrder() {
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (static_cast<std::size_t>(kNames[i].ease) != i) return false;
  }
  return static_cast<std::size_t>(Ease::InOutFlash) + 1 == std::size(kNames);
}
static_assert(TableInEnumOrder(), "kNames must list every ease once, in enum order");

}  // namespace

float EvaluateEase(Ease ease, float time, float duration, float overshootOrAmplitude,
                   float period) {
  // Tested before time, so time 0 with duration 0 gives 1 rather than 0. The negated comparison
  // also catches a NaN duration.
  if (!(duration > 0)) return 1;
  if (!(time > 0)) return 0;  // also a NaN time
  if (time >= duration) return 1;
  return static_cast<float>(Evaluate(ease, time, duration, overshootOrAmplitude, period));
}

std::string_view EaseName(Ease ease) {
  // The unsigned cast turns a negative value into a huge index, so one comparison rejects both
  // sides of the range.
  const auto index = static_cast<std::size_t>(ease);
  return index < std::size(kNames) ? kNames[index].name : std::string_view{};
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& entry : kNames) {
    if (entry.name == name) return entry.ease;
  }
  return std::nullopt;
}

const std::vector<std::pair<std::string, Ease>>& EaseNames() {
  // Built once, on the first call; later calls return a reference to the same vector.
  static const std::vector<std::pair<std::string, Ease>> names = [] {
    std::vector<std::pair<std::string, Ease>> out;
    out.reserve(std::size(kNames));
    for (const auto& entry : kNames) out.emplace_back(std::string(entry.name), entry.ease);
    return out;
  }();
  return names;
}

}  // namespace engine
