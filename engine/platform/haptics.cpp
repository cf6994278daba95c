/*
 * Clamps vibration requests to the range a motor accepts and records them in memory and, when a
 * file name was given, as JSON lines. Emphasis, pulse and cancel all pass through Keep, so both
 * records hold the clamped values.
 */
#include "engine/platform/haptics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace engine {

namespace haptics_detail {
// NaN is tested first because std::clamp would hand it back unchanged, its comparisons with NaN
// all being false.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
int ClampMilliseconds(int milliseconds) { return std::clamp(milliseconds, 0, 10000); }
// The two strengths add up to the amplitude: 0.8 at frequency 0.25 gives low 0.6 and high 0.2.
Motors EmphasisMotors(float amplitude, float frequency) {
  const float a = Clamp01(amplitude), f = Clamp01(frequency);
  return {a * (1.0f - f), a * f};
}
}  // namespace haptics_detail

void RecordingHaptics::Keep(const Request& request) {
  requests_.push_back(request);
  if (file_.empty()) return;
  // Indexed by Request::Kind, so the names must stay in the order of its enumerators.
  static const char* const kKinds[] = {"emphasis", "pulse", "cancel"};
  char line[160];
  std::snprintf(line, sizeof line, "{\"kind\": \"%s\", \"amplitude\": %.3f, \"frequency\": %.3f, \"milliseconds\": %d}\n",
                kKinds[static_cast<int>(request.kind)], request.amplitude, request.frequency, request.milliseconds);
  // The temporary stream closes at the end of the statement, so each line is written out before
  // the next request.
  std::ofstream(file_, std::ios::app) << line;
}

void RecordingHaptics::PlayEmphasis(float amplitude, float frequency) {
  Keep({Request::Kind::Emphasis, haptics_detail::Clamp01(amplitude), haptics_detail::Clamp01(frequency),
        kEmphasisMilliseconds});
}

void RecordingHaptics::Vibrate(int milliseconds) {
  const int ms = haptics_detail::ClampMilliseconds(milliseconds);
  if (ms > 0) Keep({Request::Kind::Pulse, 1.0f, 0.0f, ms});
}

void RecordingHaptics::Cancel() { Keep({Request::Kind::Cancel, 0, 0, 0}); }

}  // namespace engine
