// SDL2 backend of the real display's device profile.
#include <SDL.h>

#include "engine/platform/device_profile.h"

namespace engine {

// Starts from the headless profile and replaces only what SDL can report, so a failed query leaves
// its default in place.
DeviceProfile ReadDisplayProfile() {
  DeviceProfile p = HeadlessDeviceProfile();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return p;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) p.dpi = ddpi;
  SDL_DisplayMode mode;
  // SDL gives a refresh rate of 0 when it is unspecified; skipping it keeps the default 60 / 1.
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    p.refreshNumerator = mode.refresh_rate;
    p.refreshDenominator = 1;
  }
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // Only the first entry, the user's most preferred locale, is looked at. A code without a known
    // name leaves the default language.
    if (locales[0].language) {
      const std::string name = LanguageNameOf(locales[0].language);
      if (name != "Unknown") p.language = name;
    }
    // The caller owns the locale array; name is already a separate string by now.
    SDL_free(locales);
  }
  // Balances the init above. SDL counts subsystem users, so video started elsewhere keeps running.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return p;
}

}  // namespace engine
