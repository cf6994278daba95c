// Where the game reads its content and keeps the player's data.
#pragma once

#include <filesystem>
#include <optional>

namespace engine {

struct Paths {
  // The player's data folder (prefs, save, logs, sdk records): the --data-dir flag if given, else
  // $XDG_DATA_HOME/stretchy (when that is an absolute path), else $HOME/.local/share/stretchy.
  std::filesystem::path persistentDataPath;
  // The install's read-only data root: <folder of the executable>/../share/stretchy when it holds
  // an assets folder, else the source tree the binary was built from.
  std::filesystem::path dataPath;
  std::filesystem::path assetsPath;           // dataPath/assets, the resource root
  std::filesystem::path streamingAssetsPath;  // assetsPath/StreamingAssets

  // `argv0` locates the executable when it holds a '/'; otherwise (or when null) the running
  // process's own image is used. All paths come back absolute.
  static Paths Resolve(const std::optional<std::filesystem::path>& dataDirFlag, const char* argv0);
};

}  // namespace engine
