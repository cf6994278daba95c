/*
 * Works out the player's data folder and the install's content folders from a flag, the
 * environment and the executable's location. Each choice falls through to the next when it is
 * missing or unusable, and the result is made absolute.
 */
#include "engine/core/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

// The path need not exist yet: links are resolved in the part that does, and the rest is tidied as
// text. On an error the whole path is tidied as text.
fs::path Absolute(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::absolute(path).lexically_normal() : result;
}

std::optional<fs::path> EnvPath(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

fs::path HomeFolder() {
  if (auto home = EnvPath("HOME")) return *home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return fs::temp_directory_path();
}

fs::path PersistentDataPath(const std::optional<fs::path>& dataDirFlag) {
  if (dataDirFlag && !dataDirFlag->empty()) return Absolute(*dataDirFlag);
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = EnvPath("XDG_DATA_HOME"); xdg && xdg->is_absolute()) {
    return Absolute(*xdg / "stretchy");
  }
  return Absolute(HomeFolder() / ".local" / "share" / "stretchy");
}

std::optional<fs::path> ExecutablePath(const char* argv0) {
  // A bare name was found through PATH and does not tell the folder, so it is left to
  // /proc/self/exe.
  if (argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos) {
    return Absolute(argv0);
  }
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return self;
}

fs::path DataPath(const char* argv0) {
  if (auto exe = ExecutablePath(argv0)) {
    // For /opt/game/bin/run this is /opt/game/share/stretchy once tidied.
    const fs::path installed = exe->parent_path() / ".." / "share" / "stretchy";
    std::error_code ec;
    if (fs::is_directory(installed / "assets", ec)) return Absolute(installed);
  }
  return Absolute(STRETCHY_SOURCE_DIR);
}

}  // namespace

Paths Paths::Resolve(const std::optional<fs::path>& dataDirFlag, const char* argv0) {
  Paths paths;
  paths.persistentDataPath = PersistentDataPath(dataDirFlag);
  paths.dataPath = DataPath(argv0);
  paths.assetsPath = paths.dataPath / "assets";
  paths.streamingAssetsPath = paths.assetsPath / "StreamingAssets";
  return paths;
}

}  // namespace engine
