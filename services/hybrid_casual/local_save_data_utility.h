// LocalSaveDataUtility: small records saved as scrambled files in the app's private data folder.
//
// File layout: a 4-byte little-endian random salt, then the record's compact JSON in UTF-8 with
// every byte XOR-ed with the 8-byte key combined with the salt. A fresh salt each save makes two
// saves of the same record differ in every byte. Writes are crash-safe (temporary file, rename).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/json_record.h"

namespace Orvane::HybridCasual {

class LocalSaveDataUtility {
 public:
  // The app's persistent data folder; set once at start. Until then nothing is read or written.
  static void SetDirectory(std::filesystem::path directory);
  static const std::filesystem::path& directory();

  // Reports a load failure to crash reporting; set by the app services when they start.
  static inline std::function<void(const std::string& message)> reportException;

  template <class T>
  static void Save(const T& data, const std::string& fileName, const std::vector<std::uint8_t>& key) {
    if (directory().empty()) {
      // Never into whatever the working folder happens to be.
      engine::Debug::LogWarning("no data folder set: " + fileName + " is not saved");
      return;
    }
    try {
      const std::string bytes = Scramble(engine::ToJson(data), key, NewSalt());
      std::string error;
      if (engine::WriteFileAtomic(FilePath(fileName), bytes, &error))
        Saved(fileName);
      else
        NotSaved(fileName, error);
    } catch (const std::exception& e) {
      NotSaved(fileName, e.what());
    }
  }

  // False, and `data` untouched, when the file is missing or cannot be read back.
  template <class T>
  static bool TryLoad(const std::string& fileName, const std::vector<std::uint8_t>& key, T& data) {
    const auto text = ReadText(fileName, key);
    if (!text) return false;
    T loaded{};
    std::string error;
    if (!engine::FromJson(*text, loaded, &error)) {
      Fail(fileName, error);
      return false;
    }
    data = std::move(loaded);
    return true;
  }

  static bool Exists(const std::string& fileName);
  static void Delete(const std::string& fileName);

  // The scrambled bytes of `text` with this salt (exposed for tests of the layout).
  static std::string Scramble(const std::string& text, const std::vector<std::uint8_t>& key, std::int32_t salt);
  // Keeps an unreadable file beside itself ("<name>.corrupt", numbered if taken) before a new
  // record replaces it, so a bad load never destroys the player's bytes.
  static void KeepAside(const std::string& fileName);

 private:
  static std::filesystem::path FilePath(const std::string& fileName);
  static std::vector<std::uint8_t> XOR(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& key);
  static std::int32_t NewSalt();
  // The unscrambled text, or empty when missing (quietly) or unreadable (reported).
  static std::optional<std::string> ReadText(const std::string& fileName, const std::vector<std::uint8_t>& key);
  static void Fail(const std::string& fileName, const std::string& message);
  // A failed save is told once (stderr and the log, in every run) until a save of that file
  // succeeds again; each save tries anew, and the file on disk keeps its last saved content.
  static void NotSaved(const std::string& fileName, const std::string& error);
  static void Saved(const std::string& fileName);
};

}  // namespace Orvane::HybridCasual
