// The key-value preference store: ints, floats and strings by key, kept in one JSON file.
//
// One instance per data folder (the file is usually <data>/prefs.json). Changes live in memory
// until Save(), which writes the whole file crash-safely. The file is a JSON object in key
// insertion order; ints are JSON integers, floats JSON numbers with a decimal point or exponent,
// strings JSON strings. A file that cannot be read or understood is reported, moved aside to
// "<name>.corrupt" (then ".corrupt.2", ".corrupt.3", ...) and the store starts empty.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class PlayerPrefs {
 public:
  explicit PlayerPrefs(std::filesystem::path file);
  ~PlayerPrefs();

  // A missing key, or one stored with another type, returns the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, std::string defaultValue = {}) const;

  // Setting a key replaces its value and type; the key keeps its place in the file.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);  // a non-finite value is refused and logged
  void SetString(const std::string& key, const std::string& value);

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the store to file(); false (and a logged error) if the write failed, in which case the
  // file on disk still holds what the last successful Save wrote.
  bool Save();

  const std::filesystem::path& file() const { return file_; }

 private:
  void Load();

  std::filesystem::path file_;
  // The JSON document stays in the .cpp file, out of every header that includes this one.
  struct Store;
  std::unique_ptr<Store> store_;
};

}  // namespace engine
