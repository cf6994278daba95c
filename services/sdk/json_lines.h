// Appends JSON objects, one a line, to a record file of the SDK stand-ins (<data>/sdk/*.jsonl).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

namespace Orvane::HyperCasual {

// An absent value is written as null.
template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json();
}

class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::filesystem::path file) : file_(std::move(file)) {}

  // Any thread. Creates the folder on first use; a failed write is logged once per file.
  void Append(const nlohmann::ordered_json& line);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
  bool failureReported_ = false;
};

}  // namespace Orvane::HyperCasual
