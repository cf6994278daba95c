/*
 * Turns haptic requests into SDL rumble on one controller or joystick that is found on demand and
 * kept open in device_. Every request runs through Rumble, which calls Open first, so a device
 * that was unplugged is replaced and a new one is found without any event handling. If the
 * subsystem failed to start, Open returns at once and requests have no effect.
 */
#include "engine/platform/haptics_sdl.h"

#include <SDL.h>

#include <string>

#include "engine/core/debug.h"

namespace engine {

// Owns one open SDL handle and closes it on destruction, so candidates that Open rejects are
// closed as well.
struct SdlHaptics::Device {
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;  // set alone when the device is a plain joystick
  ~Device() {
    if (controller) SDL_GameControllerClose(controller);
    else if (joystick) SDL_JoystickClose(joystick);
  }
};

SdlHaptics::SdlHaptics() {
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
  if (!subsystem_) Debug::LogWarning(std::string("Haptics: no controller support: ") + SDL_GetError());
}

SdlHaptics::~SdlHaptics() {
  // The handle must be closed while the joystick subsystem is still running, so this comes before
  // the quit.
  device_.reset();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

// Keeps the current device while it is attached, otherwise scans for the first one with rumble. It
// is const, with device_ mutable, so that HasVibrator can trigger the scan too.
void SdlHaptics::Open() const {
  if (!subsystem_) return;
  if (device_ && device_->controller && SDL_GameControllerGetAttached(device_->controller)) return;
  if (device_ && device_->joystick && !device_->controller && SDL_JoystickGetAttached(device_->joystick)) return;
  device_.reset();
  // Refreshes SDL's joystick state here, so the scan does not depend on the event loop having run.
  SDL_JoystickUpdate();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    auto d = std::make_unique<Device>();
    // A game controller without rumble is passed over; it is not tried again as a plain joystick.
    if (SDL_IsGameController(i)) {
      d->controller = SDL_GameControllerOpen(i);
      if (d->controller && SDL_GameControllerHasRumble(d->controller)) {
        device_ = std::move(d);
        return;
      }
    } else {
      d->joystick = SDL_JoystickOpen(i);
      if (d->joystick && SDL_JoystickHasRumble(d->joystick)) {
        device_ = std::move(d);
        return;
      }
    }
  }
}

bool SdlHaptics::HasVibrator() const {
  Open();
  return device_ != nullptr;
}

bool SdlHaptics::Rumble(float low, float high, int milliseconds) {
  Open();
  if (!device_) return false;
  // Scales [0, 1] to SDL's 16-bit range, dropping the fraction: 0.5 becomes 32767.
  const auto l = static_cast<Uint16>(haptics_detail::Clamp01(low) * 0xFFFF);
  const auto h = static_cast<Uint16>(haptics_detail::Clamp01(high) * 0xFFFF);
  // Clamping before the cast matters, since a negative int would turn into a huge unsigned
  // duration.
  const auto ms = static_cast<Uint32>(haptics_detail::ClampMilliseconds(milliseconds));
  const int rc = device_->controller ? SDL_GameControllerRumble(device_->controller, l, h, ms)
                                     : SDL_JoystickRumble(device_->joystick, l, h, ms);
  return rc == 0;
}

void SdlHaptics::PlayEmphasis(float amplitude, float frequency) {
  const auto m = haptics_detail::EmphasisMotors(amplitude, frequency);
  Rumble(m.low, m.high, kEmphasisMilliseconds);
}

void SdlHaptics::Vibrate(int milliseconds) {
  // A new SDL rumble replaces the running one, so a zero or negative length is stopped here
  // instead of cutting off an earlier effect.
  if (haptics_detail::ClampMilliseconds(milliseconds) > 0) Rumble(1, 1, milliseconds);
}

// Zero strength on both motors replaces whatever is playing, which stops it.
void SdlHaptics::Cancel() { Rumble(0, 0, 0); }

}  // namespace engine
