// What the services need from the device until the engine's device profile exists: the display,
// the vibrator, the target frame rate and the low-memory notice. The app fills one and hands it to
// the scene (Scene::SetService<AppPlatform>); without one the defaults below apply.
#pragma once

#include <functional>

#include "engine/core/event.h"

namespace Orvane::HyperCasual {

struct AppPlatform {
  // Display refresh rate as numerator / denominator (59.94 Hz is 60000 / 1001).
  int refreshRateNumerator = 60;
  int refreshRateDenominator = 1;
  int screenWidth = 1080;
  int screenHeight = 1920;
  float screenDpi = 420;
  bool hasVibrator = false;

  // Receives the engine's target frame rate; may be empty.
  std::function<void(int)> setTargetFrameRate;
  // Haptics: a pulse of so many milliseconds, and the platform's default vibration; may be empty.
  std::function<void(int milliseconds)> vibrate;
  std::function<void()> vibrateDefault;

  // Raised by the platform when the system reports low memory (main thread).
  engine::Event<> lowMemory;
};

}  // namespace Orvane::HyperCasual
