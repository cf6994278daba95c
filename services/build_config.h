// The build's settings file (config/build.json): one JSON object of named settings that the build
// supplies (ad and attribution keys, later the save key). Values are never logged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Orvane::HyperCasual {

class BuildConfig {
 public:
  BuildConfig() = default;

  // Reads the file; on failure returns an error naming it and leaves the config empty.
  static std::string Load(const std::filesystem::path& file, BuildConfig& out);
  static std::string Parse(std::string_view text, std::string source, BuildConfig& out);

  // The string setting `key`; nullopt and `error` naming the file and the key when it is missing
  // or not a string.
  std::optional<std::string> GetString(const std::string& key, std::string* error = nullptr) const;

  const std::string& source() const { return source_; }

 private:
  std::string source_ = "build settings";
  nlohmann::json values_ = nlohmann::json::object();
};

// config/build.json of the install (Paths::dataPath / "config" / "build.json").
std::filesystem::path DefaultBuildConfigPath(const std::filesystem::path& dataPath);

}  // namespace Orvane::HyperCasual
