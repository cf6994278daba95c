// Easing functions: the named progress curves that tweens and sequences use.
//
// The curves follow the classic Penner definitions in the form the common tweening libraries use,
// including their parameters: overshootOrAmplitude is the overshoot of the Back eases and the
// amplitude of the Elastic eases; period is the Elastic period in time units (0 picks the usual
// default, 0.3 of the duration, 0.45 for InOutElastic).
//
// The Flash eases are this engine's own simple model. overshootOrAmplitude is the number of flashes
// (rounded, at least 1) and period the power with which the flashes die out:
//   g = p (Flash), InQuad(p) (InFlash), OutQuad(p) (OutFlash), InOutQuad(p) (InOutFlash)
//   wave = (1 - cos(pi * (2n - 1) * g)) / 2       n peaks, the last one at g = 1
//   value = lerp(g, wave, (1 - g)^max(period, 0))  period 0: every flash reaches 0 and 1
// so the value stays in [0, 1], starts at 0 and ends at 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class Ease {
  Unset,  // the default ease: behaves as OutQuad
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
};

// Eased progress at `time` of `duration`: 0 at time 0 and 1 at time == duration (Elastic and Back
// leave [0, 1] in between). Time is clamped to [0, duration], a NaN time reads as 0, and a
// duration that is not positive counts as already complete (1).
float EvaluateEase(Ease ease, float time, float duration, float overshootOrAmplitude = 1.70158f,
                   float period = 0.0f);

// The enumerator's own name ("InOutSine"); empty for a value outside the enum.
std::string_view EaseName(Ease ease);
// Exact, case-sensitive inverse of EaseName.
std::optional<Ease> EaseFromName(std::string_view name);
// Every ease with its name, in enum order (Unset included), for content enum tables.
const std::vector<std::pair<std::string, Ease>>& EaseNames();

}  // namespace engine
