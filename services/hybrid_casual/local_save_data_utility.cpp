/*
 * Stores text records as salted, XOR-scrambled files in one data folder and reads them back.
 * Saving goes through NewSalt and Scramble, then Saved or NotSaved; loading goes through ReadText,
 * which undoes the scrambling and reports failures through Fail. The folder and the set of failing
 * files are process-wide state, so SetDirectory must come before any load or save.
 */
#include "services/hybrid_casual/local_save_data_utility.h"

#include <random>
#include <set>

#include "engine/core/alert.h"

namespace Orvane::HybridCasual {

namespace {
std::filesystem::path& Directory() {
  // Built on first use, so it is ready even for a caller running during static initialization.
  static std::filesystem::path dir;  // unset until the app (or a test) names the data folder
  return dir;
}

// Files whose last save failed (the player has been told).
std::set<std::string>& Failing() {
  static std::set<std::string> files;
  return files;
}
}  // namespace

void LocalSaveDataUtility::SetDirectory(std::filesystem::path directory) { Directory() = std::move(directory); }
const std::filesystem::path& LocalSaveDataUtility::directory() { return Directory(); }

std::filesystem::path LocalSaveDataUtility::FilePath(const std::string& fileName) { return Directory() / fileName; }

std::vector<std::uint8_t> LocalSaveDataUtility::XOR(const std::vector<std::uint8_t>& data,
                                                    const std::vector<std::uint8_t>& key) {
  // The result is as long as `data`, with the key repeated over it. Applying the same key twice
  // restores the input. The key must not be empty unless `data` is, because of the modulo.
  std::vector<std::uint8_t> out(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) out[i] = data[i] ^ key[i % key.size()];
  return out;
}

std::int32_t LocalSaveDataUtility::NewSalt() {
  static std::mt19937 generator{std::random_device{}()};
  // [-2^31, 2^31 - 1), as the file format has always drawn it.
  std::uniform_int_distribution<std::int64_t> dist(INT32_MIN, static_cast<std::int64_t>(INT32_MAX) - 1);
  return static_cast<std::int32_t>(dist(generator));
}

std::string LocalSaveDataUtility::Scramble(const std::string& text, const std::vector<std::uint8_t>& key,
                                           std::int32_t salt) {
  // Unsigned, so the shifts bring in zeros whatever the sign. Salt 0x01020304 is written as the
  // bytes 04 03 02 01.
  const auto u = static_cast<std::uint32_t>(salt);
  const std::vector<std::uint8_t> saltBytes = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16),
                                               std::uint8_t(u >> 24)};
  // The key is the first argument, so the result keeps the key's length: an 8-byte key meets the 4
  // salt bytes twice.
  const std::vector<std::uint8_t> k = XOR(key, saltBytes);
  const std::vector<std::uint8_t> body = XOR(std::vector<std::uint8_t>(text.begin(), text.end()), k);
  std::string out(saltBytes.begin(), saltBytes.end());
  out.append(body.begin(), body.end());
  return out;
}

std::optional<std::string> LocalSaveDataUtility::ReadText(const std::string& fileName,
                                                          const std::vector<std::uint8_t>& key) {
  if (!Exists(fileName)) return std::nullopt;
  std::string error;
  const auto bytes = engine::ReadFile(FilePath(fileName), &error);
  if (!bytes) {
    Fail(fileName, error);
    return std::nullopt;
  }
  // Exactly 4 bytes pass: a salt with an empty body, which gives an empty text rather than a
  // failure here.
  if (bytes->size() < 4) {
    Fail(fileName, "file of " + std::to_string(bytes->size()) + " bytes has no salt");
    return std::nullopt;
  }
  const std::vector<std::uint8_t> salt(bytes->begin(), bytes->begin() + 4);
  const std::vector<std::uint8_t> body(bytes->begin() + 4, bytes->end());
  // Rebuilds the same combined key as Scramble, with the arguments in the same order; swapped, it
  // would be only 4 bytes long and the text unreadable.
  const std::vector<std::uint8_t> text = XOR(body, XOR(key, salt));
  return std::string(text.begin(), text.end());
}

void LocalSaveDataUtility::NotSaved(const std::string& fileName, const std::string& error) {
  // The insertion fails when the file is already listed, which keeps a save failing repeatedly
  // from alerting each time.
  if (!Failing().insert(fileName).second) return;
  engine::LogAlert("could not save " + fileName + ": " + error +
                       "; the progress since the last save is not on disk yet (the next save tries again)");
}

void LocalSaveDataUtility::Saved(const std::string& fileName) {
  // Something is erased only if an earlier save failed, so ordinary saves log nothing.
  if (Failing().erase(fileName) > 0) engine::Debug::Log(fileName + " is saved again");
}

void LocalSaveDataUtility::Fail(const std::string& fileName, const std::string& message) {
  const std::string text = fileName + ": " + message;
  if (reportException) reportException(text);
  engine::Debug::LogError(text);
}

bool LocalSaveDataUtility::Exists(const std::string& fileName) {
  if (Directory().empty()) return false;
  // With an error code the query doesn't throw; a path that can't be examined counts as absent.
  std::error_code ec;
  return std::filesystem::is_regular_file(FilePath(fileName), ec);
}

void LocalSaveDataUtility::Delete(const std::string& fileName) {
  if (Directory().empty()) return;
  std::error_code ec;
  // Removing a file that is already missing is no error, so nothing is logged for it.
  std::filesystem::remove(FilePath(fileName), ec);
  if (ec) engine::Debug::LogError("could not delete " + fileName + ": " + ec.message());
}

void LocalSaveDataUtility::KeepAside(const std::string& fileName) {
  if (!Exists(fileName)) return;  // also false while no data folder is set
  std::filesystem::path target = FilePath(fileName + ".corrupt");
  std::error_code ec;
  // Tries ".corrupt", then ".corrupt.2", ".corrupt.3" and so on. A free name matters because the
  // rename below can replace an existing file, losing bytes kept earlier.
  for (int n = 2; std::filesystem::exists(target, ec); ++n) target = FilePath(fileName + ".corrupt." + std::to_string(n));
  std::filesystem::rename(FilePath(fileName), target, ec);
  if (ec)
    engine::Debug::LogError("could not keep " + fileName + " aside: " + ec.message());
  else
    engine::Debug::LogWarning("kept the unreadable " + fileName + " as " + target.filename().string());
}

}  // namespace Orvane::HybridCasual
