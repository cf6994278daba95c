/*
 * Reads a device description from JSON text or a file and lays it over a set of defaults, and
 * turns language codes into English names. Loading a file reads it whole, passes the text to the
 * parser and puts the path in front of any error. Parsing stops at the first wrong or unknown key,
 * and a profile is returned only when every key was accepted, so callers never get a half-applied
 * one.
 */
#include "engine/platform/device_profile.h"

#include "engine/core/serialize.h"

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"

namespace engine {

namespace {

using nlohmann::json;

// Worded to end a message after "got". The default covers the library's separate signed, unsigned
// and floating kinds of number.
std::string KindOf(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a number";
  }
}

bool PositiveInt(const json& j, int& out) {
  // A number written as 60.0 is refused, as it is not stored as an integer. The upper limit keeps
  // the cast to int in range, and `out` is untouched on failure.
  if (!j.is_number_integer() || j.get<long long>() <= 0 || j.get<long long>() > 1000000000) return false;
  out = static_cast<int>(j.get<long long>());
  return true;
}

// `a` may already be written when the second number is refused. The parser then returns an error
// and drops its copy, so this does not show.
bool PositivePair(const json& j, int& a, int& b) {
  return j.is_array() && j.size() == 2 && PositiveInt(j[0], a) && PositiveInt(j[1], b);
}

}  // namespace

DeviceProfileParse ParseDeviceProfile(std::string_view text, const DeviceProfile& defaults) {
  DeviceProfileParse out;
  std::optional<json> parsed = engine::ReadJson<json>(text, &out.error);
  if (!parsed) return out;
  const json& j = *parsed;
  if (!j.is_object()) {
    out.error = "expected a JSON object, got " + KindOf(j);
    return out;
  }
  // Keys absent from the text keep their default; a key given as null is an error.
  DeviceProfile p = defaults;
  for (auto& [key, value] : j.items()) {
    auto wrong = [&](const char* expected) {
      out.error = "\"" + key + "\": expected " + expected + ", got " + value.dump();
    };
    if (key == "screen") {
      if (!PositivePair(value, p.screen.x, p.screen.y)) wrong("[width, height] in whole pixels above 0");
    } else if (key == "dpi") {
      if (!value.is_number() || value.get<double>() <= 0 || value.get<double>() > 100000)
        wrong("a number of dots per inch above 0");
      else
        p.dpi = value.get<float>();
    } else if (key == "refresh_rate") {
      if (!PositivePair(value, p.refreshNumerator, p.refreshDenominator))
        wrong("[numerator, denominator], whole numbers above 0");
    } else if (key == "language") {
      if (!value.is_string() || value.get<std::string>().empty())
        wrong("a language name such as \"English\"");
      else
        p.language = value.get<std::string>();
    } else if (key == "reachable") {
      if (!value.is_boolean()) wrong("true or false");
      else p.reachable = value.get<bool>();
    } else if (key == "vibrator") {
      if (!value.is_boolean()) wrong("true or false");
      else p.vibrator = value.get<bool>();
    } else {
      out.error = "unknown key \"" + key +
                  "\" (known: screen, dpi, refresh_rate, language, reachable, vibrator)";
    }
    // Checked after each key, so the message names the first problem met.
    if (!out.error.empty()) return out;
  }
  // The only place that sets the profile, so each error return above leaves it empty.
  out.profile = p;
  return out;
}

DeviceProfileParse LoadDeviceProfile(const std::filesystem::path& file, const DeviceProfile& defaults) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, file.string() + ": cannot read the device file"};
  std::stringstream ss;
  ss << in.rdbuf();
  DeviceProfileParse r = ParseDeviceProfile(ss.str(), defaults);
  // The parser does not know the path, so it is added here, and only on failure.
  if (!r.profile) r.error = file.string() + ": " + r.error;
  return r;
}

std::string LanguageNameOf(std::string_view code) {
  static constexpr std::array<std::pair<const char*, const char*>, 24> kNames{{
      {"ar", "Arabic"},     {"zh", "Chinese"},    {"cs", "Czech"},     {"da", "Danish"},
      {"nl", "Dutch"},      {"en", "English"},    {"fi", "Finnish"},   {"fr", "French"},
      {"de", "German"},     {"el", "Greek"},      {"he", "Hebrew"},    {"hu", "Hungarian"},
      {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},  {"ko", "Korean"},
      {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"}, {"ru", "Russian"},
      {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},
  }};
  std::string lang;
  for (char c : code) {
    // Only the part before the region counts: "pt-BR" becomes "pt" and gives "Portuguese". An
    // empty or unlisted code gives "Unknown".
    if (c == '-' || c == '_') break;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (auto& [k, name] : kNames)
    if (lang == k) return name;
  return "Unknown";
}

}  // namespace engine
