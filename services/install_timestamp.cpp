/*
 * Finds the earliest creation time among a set of folders, in microseconds. GetInstallTimestamp
 * asks GetDirectoryCreateTimestamp for each folder, which calls the supplied reader, checks the
 * range and converts the seconds. Failures travel upward as nullopt, then 0, and finally INT64_MAX
 * if no folder gave a usable time.
 */
#include "services/install_timestamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/core/debug.h"

namespace Orvane::HyperCasual {

std::optional<std::int64_t> ReadDirectoryCreateTime(const std::filesystem::path& directory, std::string* error) {
  struct statx info {};
  // Flags of 0 follow symbolic links, so a linked folder reports its target's creation time.
  if (::statx(AT_FDCWD, directory.c_str(), 0, STATX_BTIME, &info) != 0) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  if (!(info.stx_mode & S_IFDIR)) {
    if (error) *error = "not a directory";
    return std::nullopt;
  }
  // statx can succeed without a creation time; the returned mask tells whether the field was
  // filled in.
  if (!(info.stx_mask & STATX_BTIME)) {
    if (error) *error = "the file system keeps no creation time";
    return std::nullopt;
  }
  return static_cast<std::int64_t>(info.stx_btime.tv_sec);
}

std::string UtcText(std::time_t seconds) {
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

std::int64_t GetDirectoryCreateTimestamp(const std::filesystem::path& directory, const DirectoryTimeReader& reader) {
  std::string error;
  // An empty reader counts as a failed read, with no error text.
  const std::optional<std::int64_t> seconds = reader ? reader(directory, &error) : std::nullopt;
  // Beyond this the microsecond value would overflow.
  constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000000;
  // The limit is 9223372036854 seconds. The null test comes first, as the others dereference the
  // value.
  if (!seconds || *seconds < 0 || *seconds > kMaxSeconds) {
    engine::Debug::Log("GetDirectoryCreateTimestamp : " + directory.string());
    engine::Debug::LogWarning("GetDirectoryCreateTimestamp: cannot read the creation time of " + directory.string() +
                              ": " + (seconds ? std::string("out of range") : error));
    // 0 marks failure, so a folder dated exactly 1970-01-01 00:00:00 is also passed over by
    // GetInstallTimestamp.
    return 0;
  }
  // For example, 1700000000 s becomes 1700000000000000.
  const std::int64_t value = *seconds * 1000000;
  engine::Debug::Log("GetDirectoryCreateTimestamp : " + directory.string() + "\t" +
                     UtcText(static_cast<std::time_t>(*seconds)) + " -> " + std::to_string(value));
  return value;
}

std::int64_t GetInstallTimestamp(const std::vector<std::filesystem::path>& directories, const DirectoryTimeReader& reader) {
  // Starting at the maximum lets the first usable time win.
  std::int64_t result = std::numeric_limits<std::int64_t>::max();
  for (const auto& directory : directories) {
    const std::int64_t value = GetDirectoryCreateTimestamp(directory, reader);
    if (value != 0 && value < result) result = value;
  }
  return result;
}

std::vector<std::filesystem::path> InstallDirectories(const std::filesystem::path& dataPath,
                                                      const std::filesystem::path& streamingAssetsPath) {
  return {dataPath.parent_path(), streamingAssetsPath.parent_path(), dataPath, streamingAssetsPath};
}

}  // namespace Orvane::HyperCasual
