// The player's save file as the shipped game reads and writes it (the build's own key), for tests
// that run the executable.
#pragma once

#include <filesystem>
#include <string>

#include "game/data/user_data.h"
#include "services/build_config.h"
#include "services/hybrid_casual/local_save_data_utility.h"

namespace app_test {

// Takes the build's save key, as the game does at start.
inline void UseBuildSaveKey() {
  RegisterUserDataTypes();
  Orvane::HyperCasual::BuildConfig config;
  if (Orvane::HyperCasual::BuildConfig::Load(Orvane::HyperCasual::DefaultBuildConfigPath(STRETCHY_SOURCE_DIR), config).empty())
    if (auto key = config.GetString("save_key")) UserData::SetKey(*key);
}

// The progress saved in `dataDir`; false when it is missing or does not decode.
inline bool ReadSavedProgress(const std::filesystem::path& dataDir, UserData& out) {
  UseBuildSaveKey();
  Orvane::HybridCasual::LocalSaveDataUtility::SetDirectory(dataDir);
  const bool ok = Orvane::HybridCasual::LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, out);
  Orvane::HybridCasual::LocalSaveDataUtility::SetDirectory({});
  return ok;
}

// The bytes of a save file holding `json`, scrambled with the build's key.
inline std::string ScrambledSave(const std::string& json) {
  UseBuildSaveKey();
  return Orvane::HybridCasual::LocalSaveDataUtility::Scramble(json, UserData::_key, 12345);
}

}  // namespace app_test
