/*
 * Turns a JSON file into keyed string settings, with failures reported as text: Load reads the
 * file and Parse checks it, each returning an empty string on success. GetString then looks a key
 * up in the stored object. Its errors carry the source name kept from the parse.
 */
#include "services/build_config.h"

#include "engine/core/file_io.h"
#include "engine/core/json_read.h"
#include "engine/core/serialize.h"

namespace Orvane::HyperCasual {

std::string BuildConfig::Load(const std::filesystem::path& file, BuildConfig& out) {
  std::string error;
  const auto text = engine::ReadFile(file, &error);
  if (!text) return "cannot read the build settings " + file.string() + ": " + error;
  return Parse(*text, file.string(), out);
}

std::string BuildConfig::Parse(std::string_view text, std::string source, BuildConfig& out) {
  std::string error;
  std::optional<nlohmann::json> parsed = engine::ReadJson<nlohmann::json>(text, &error);
  if (!parsed) return source + ": " + error;
  nlohmann::json& j = *parsed;
  if (!j.is_object()) return source + ": the build settings must be a JSON object";
  // Nothing in out changes until the text has parsed as an object, so a failed load leaves its
  // earlier settings in place.
  out.source_ = std::move(source);
  out.values_ = std::move(j);
  return {};
}

std::optional<std::string> BuildConfig::GetString(const std::string& key, std::string* error) const {
  auto it = values_.find(key);
  if (it == values_.end()) {
    if (error) *error = source_ + ": no setting \"" + key + "\"";
    return std::nullopt;
  }
  if (!it->is_string()) {
    if (error) *error = source_ + ": the setting \"" + key + "\" must be a string";
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::filesystem::path DefaultBuildConfigPath(const std::filesystem::path& dataPath) {
  return dataPath / "config" / "build.json";
}

}  // namespace Orvane::HyperCasual
