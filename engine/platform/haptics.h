// Haptics: the device's vibration motor.
//
// The game asks for short patterns: an emphasis (a single short tap of an amplitude and a
// frequency, both in [0, 1]), a pulse of n milliseconds, or the default vibration. Out-of-range
// values are clamped. Implementations: NullHaptics (no motor), RecordingHaptics (tests and headless
// runs of a device with a vibrator) and
// SdlHaptics (haptics_sdl.h: a game controller or joystick rumble, when one is connected).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Haptics {
 public:
  // Length of one emphasis tap and of the default vibration.
  static constexpr int kEmphasisMilliseconds = 40;
  static constexpr int kDefaultVibrationMilliseconds = 400;

  virtual ~Haptics() = default;
  virtual bool HasVibrator() const = 0;
  // A single tap: amplitude is its strength, frequency its sharpness (0 the low, heavy motor, 1 the
  // high, light one).
  virtual void PlayEmphasis(float amplitude, float frequency) = 0;
  // Full strength for `milliseconds` (at most 10 s; 0 or less does nothing).
  virtual void Vibrate(int milliseconds) = 0;
  void Vibrate() { Vibrate(kDefaultVibrationMilliseconds); }
  virtual void Cancel() = 0;
};

class NullHaptics final : public Haptics {
 public:
  bool HasVibrator() const override { return false; }
  void PlayEmphasis(float, float) override {}
  using Haptics::Vibrate;
  void Vibrate(int) override {}
  void Cancel() override {}
};

// Keeps every request, clamped as a device would receive it.
class RecordingHaptics final : public Haptics {
 public:
  struct Request {
    enum class Kind { Emphasis, Pulse, Cancel } kind;
    float amplitude = 0;
    float frequency = 0;
    int milliseconds = 0;
    friend bool operator==(const Request&, const Request&) = default;
  };

  // With a file, each request is also appended to it as a JSON line ({"kind": "emphasis" | "pulse" |
  // "cancel", "amplitude", "frequency", "milliseconds"}), so a headless run shows what a phone
  // would have felt.
  explicit RecordingHaptics(bool hasVibrator = true, std::filesystem::path file = {})
      : hasVibrator_(hasVibrator), file_(std::move(file)) {}
  bool HasVibrator() const override { return hasVibrator_; }
  void PlayEmphasis(float amplitude, float frequency) override;
  using Haptics::Vibrate;
  void Vibrate(int milliseconds) override;
  void Cancel() override;

  const std::vector<Request>& requests() const { return requests_; }
  void clear() { requests_.clear(); }

 private:
  void Keep(const Request& request);

  bool hasVibrator_;
  std::filesystem::path file_;
  std::vector<Request> requests_;
};

namespace haptics_detail {
// Motor strengths in [0, 1] of an emphasis: the low motor carries (1 - frequency) of the amplitude,
// the high motor the rest.
struct Motors {
  float low = 0, high = 0;
};
Motors EmphasisMotors(float amplitude, float frequency);
float Clamp01(float v);  // NaN reads as 0
int ClampMilliseconds(int milliseconds);
}  // namespace haptics_detail

}  // namespace engine
