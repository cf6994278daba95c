// Settings of the local SDK stand-ins, read from the file given with --sdk (docs/sdk.md lists
// every key with its default).
//
// The file is one JSON object with a section per SDK. Unknown keys and wrongly typed values are
// usage errors that name the key, so a typo never silently falls back to a default. A new key is
// one line in the section's reader (sdk_settings.cpp) and one row in docs/sdk.md.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/sdk/adjust_sdk.h"
#include "services/sdk/firebase_sdk.h"

namespace Orvane::HyperCasual {

struct AnalyticsSdkSettings {
  // Game-clock seconds from the start of the dependency check to its completion.
  double dependencyCheckDelaySeconds = 0.5;
  FirebaseDependencyStatus dependencyStatus = FirebaseDependencyStatus::Available;
};

struct AttributionSdkSettings {
  // Frames after a device-id request in which the answer arrives (at least 1).
  int deviceIdDelayFrames = 1;
  // Game-clock seconds from the SDK start to the attribution callback.
  double attributionDelaySeconds = 2.0;
  // The attribution reported; none is reported when absent.
  std::optional<AdjustAttribution> attribution;
};

struct SdkSettings {
  AnalyticsSdkSettings analytics;
  AttributionSdkSettings attribution;
};

// Reads settings text; on failure returns one line naming `source`, the key and the problem, and
// leaves `out` as it was.
std::string ParseSdkSettings(std::string_view text, std::string_view source, SdkSettings& out);
// The same for a file; a missing or unreadable file is an error naming it.
std::string LoadSdkSettings(const std::filesystem::path& file, SdkSettings& out);

}  // namespace Orvane::HyperCasual
