// SdlHaptics: vibration through the rumble of the first game controller (or joystick) that can
// rumble. Without one it does nothing and HasVibrator() is false. Devices connected later are
// picked up at the next request.
#pragma once

#include <memory>

#include "engine/platform/haptics.h"

namespace engine {

class SdlHaptics final : public Haptics {
 public:
  SdlHaptics();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  bool HasVibrator() const override;
  void PlayEmphasis(float amplitude, float frequency) override;
  using Haptics::Vibrate;
  void Vibrate(int milliseconds) override;
  void Cancel() override;

 private:
  struct Device;
  bool Rumble(float low, float high, int milliseconds);
  void Open() const;

  mutable std::unique_ptr<Device> device_;
  bool subsystem_ = false;
};

}  // namespace engine
