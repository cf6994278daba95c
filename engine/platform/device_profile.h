// DeviceProfile: the phone the game runs as — screen pixels, density, refresh rate, system
// language, network reachability, vibrator. Read from a device file (--device FILE) or from the
// real display.
//
// A device file is a JSON object, every key optional (a missing key keeps the default given):
//   {"screen": [1080, 2400], "dpi": 420, "refresh_rate": [60000, 1001],
//    "language": "Japanese", "reachable": true, "vibrator": true}
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

struct DeviceProfile {
  Vector2Int screen{540, 960};  // pixels, width x height
  float dpi = 160;
  int refreshNumerator = 60;    // refresh rate = numerator / denominator Hz
  int refreshDenominator = 1;
  std::string language = "English";  // system language name ("Japanese", "English", ...)
  bool reachable = true;             // network reachable
  bool vibrator = false;

  double refreshRate() const { return static_cast<double>(refreshNumerator) / refreshDenominator; }
  friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;
};

// The profile without a display: 540 x 960, 160 dpi, 60 Hz, English, reachable, no vibrator.
inline DeviceProfile HeadlessDeviceProfile() { return {}; }

struct DeviceProfileParse {
  std::optional<DeviceProfile> profile;
  std::string error;  // set when profile is empty; names the key at fault
};

// A device file's text over `defaults`. An unknown key or a value of the wrong kind is an error.
DeviceProfileParse ParseDeviceProfile(std::string_view text, const DeviceProfile& defaults);
// The same from a file; errors start with the file name.
DeviceProfileParse LoadDeviceProfile(const std::filesystem::path& file, const DeviceProfile& defaults);

// The real display's profile (screen = the default window size, since the game's screen is its
// window); the headless profile when there is no display.
DeviceProfile ReadDisplayProfile();

// "ja" -> "Japanese", "en-US" -> "English"; "Unknown" for codes not in the table.
std::string LanguageNameOf(std::string_view localeCode);

}  // namespace engine
