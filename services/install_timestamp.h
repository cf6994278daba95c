// The install timestamp reported with the service's "ov_first_open": the earliest creation time of
// the install's folders, in microseconds since 1970 (whole seconds).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::HyperCasual {

// Seconds since 1970 UTC at which the folder was created; nullopt (and `error`) when it does not
// exist or its creation time cannot be read.
using DirectoryTimeReader = std::function<std::optional<std::int64_t>(const std::filesystem::path&, std::string* error)>;

std::optional<std::int64_t> ReadDirectoryCreateTime(const std::filesystem::path& directory, std::string* error);

// One folder's creation time times 1,000,000; 0 when it cannot be read (logged).
std::int64_t GetDirectoryCreateTimestamp(const std::filesystem::path& directory, const DirectoryTimeReader& reader);

// The smallest non-zero folder timestamp; INT64_MAX when none can be read.
std::int64_t GetInstallTimestamp(const std::vector<std::filesystem::path>& directories,
                                 const DirectoryTimeReader& reader = ReadDirectoryCreateTime);

// The four folders read: the data path's parent, the streaming-assets path's parent, the data path
// and the streaming-assets path.
std::vector<std::filesystem::path> InstallDirectories(const std::filesystem::path& dataPath,
                                                      const std::filesystem::path& streamingAssetsPath);

// "yyyy-MM-dd HH:mm:ss" in UTC.
std::string UtcText(std::time_t seconds);

}  // namespace Orvane::HyperCasual
