/*
 * Keeps the player's settings as one JSON object in memory, loaded when the store is constructed
 * and written out only by Save. Load accepts a file whole or not at all: one bad value sets the
 * file aside and the store starts empty. The getters rely on that check, since a number that
 * passed it fits the int or float they return.
 */
#include "engine/core/player_prefs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/json_read.h"

namespace engine {

namespace {

// "an array", "a boolean": a JSON kind named for a message.
std::string KindName(const nlohmann::ordered_json& value) {
  // Of the library's kind names only "array" and "object" start with a vowel.
  const std::string name = value.type_name();
  return (name == "array" || name == "object" ? "an " : "a ") + name;
}

// What is wrong with a loaded value, or nullopt if the store can hold it.
std::optional<std::string> CheckValue(const std::string& key, const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) {
    // The parser keeps non-negative integers as unsigned, so these are compared unsigned:
    // 18446744073709551615 read as a signed 64-bit value would turn into -1 and pass.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <=
                                static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) return "the value of \"" + key + "\" is out of the int range";
    return std::nullopt;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 1e39 is a finite double but lies beyond the largest float, about 3.4e38, so it is refused.
    if (!std::isfinite(static_cast<float>(number))) {
      return "the value of \"" + key + "\" is out of the float range";
    }
    return std::nullopt;
  }
  if (value.is_string()) return std::nullopt;
  return "the value of \"" + key + "\" is " + KindName(value) +
         " (expected an integer, a number with a decimal point, or a string)";
}

// The first free name of "<file>.corrupt", "<file>.corrupt.2", ... so no kept file is replaced.
std::filesystem::path CorruptPath(const std::filesystem::path& file) {
  std::filesystem::path candidate = file;
  candidate += ".corrupt";
  for (int n = 2;; ++n) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a missing file still counts as a taken
    // name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
    candidate = file;
    candidate += ".corrupt." + std::to_string(n);
  }
}

// The double nearest to the float's shortest decimal form, so 0.1f is written as 0.1 and reads
// back as the same float.
double ShortestDouble(float value) {
  char buffer[32];
  // to_chars adds no terminator, so one byte is held back for the one strtod needs. Widening 0.1f
  // directly would save 0.10000000149011612 instead.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  *result.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

}  // namespace

struct PlayerPrefs::Store {
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
};

PlayerPrefs::PlayerPrefs(std::filesystem::path file)
    : file_(std::move(file)), store_(std::make_unique<Store>()) {
  Load();
}

// Defaulted here, where Store is complete, because its owning pointer must see the full type to
// delete it. Changes not yet saved are dropped.
PlayerPrefs::~PlayerPrefs() = default;

void PlayerPrefs::Load() {
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  // No file is the normal first start and is not logged. Other status errors go on to ReadFile,
  // which reports them.
  if (status.type() == std::filesystem::file_type::not_found) return;

  std::optional<std::string> problem;
  std::string readError;
  const std::optional<std::string> text = ReadFile(file_, &readError);
  std::optional<nlohmann::ordered_json> parsed;
  // Either step, reading or parsing, leaves its message in readError.
  if (!text || !(parsed = ReadJson(*text, &readError))) {
    problem = readError;
  } else if (!parsed->is_object()) {
    problem = "the top level is " + KindName(*parsed) + ", not an object";
  } else {
    for (const auto& [key, value] : parsed->items()) {
      if ((problem = CheckValue(key, value))) break;
    }
    // Moved in only after every entry has passed, so a bad file never leaves some of its values
    // behind.
    if (!problem) store_->values = std::move(*parsed);
  }
  if (!problem) return;

  const std::filesystem::path aside = CorruptPath(file_);
  // Moving the file away keeps its content from being replaced by the next Save.
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    Debug::LogError("PlayerPrefs: cannot use '" + file_.string() + "': " + *problem +
                    "; starting empty, and it could not be moved aside to '" + aside.string() +
                    "': " + ec.message());
  } else {
    Debug::LogError("PlayerPrefs: cannot use '" + file_.string() + "': " + *problem +
                    "; starting empty, the file is kept as '" + aside.string() + "'");
  }
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) const {
  const auto it = store_->values.find(key);
  // Kinds are not converted: after SetInt stores 3, GetFloat on that key returns its default.
  if (it == store_->values.end() || !it->is_number_integer()) return defaultValue;
  return it->get<int>();
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) const {
  const auto it = store_->values.find(key);
  if (it == store_->values.end() || !it->is_number_float()) return defaultValue;
  return static_cast<float>(it->get<double>());
}

std::string PlayerPrefs::GetString(const std::string& key, std::string defaultValue) const {
  const auto it = store_->values.find(key);
  if (it == store_->values.end() || !it->is_string()) return defaultValue;
  return it->get<std::string>();
}

void PlayerPrefs::SetInt(const std::string& key, int value) { store_->values[key] = value; }

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  // JSON has no NaN or infinity; the library would write null, and CheckValue would then reject
  // the whole file at the next load.
  if (!std::isfinite(value)) {
    Debug::LogError("PlayerPrefs: refused a non-finite float for \"" + key + "\"");
    return;
  }
  // A whole value such as 2.0f is still stored as a double and written as 2.0, so it loads as a
  // float and not an int.
  store_->values[key] = ShortestDouble(value);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  store_->values[key] = value;
}

bool PlayerPrefs::HasKey(const std::string& key) const { return store_->values.contains(key); }

void PlayerPrefs::DeleteKey(const std::string& key) { store_->values.erase(key); }

// An empty object rather than null, because Load accepts nothing else at the top level.
void PlayerPrefs::DeleteAll() { store_->values = nlohmann::ordered_json::object(); }

bool PlayerPrefs::Save() {
  // Invalid UTF-8 in a string is replaced rather than failing the whole save.
  const std::string text =
      store_->values.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::string error;
  // On failure the values stay in memory, so Save can be called again.
  if (!WriteFileAtomic(file_, text, &error)) {
    Debug::LogError("PlayerPrefs: cannot save: " + error);
    return false;
  }
  return true;
}

}  // namespace engine
