// Appends JSON objects, one a line, to a record file of the SDK stand-ins (<data>/sdk/*.jsonl).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/line_appender.h"

namespace Orvane::HyperCasual {

// An absent value is written as null.
template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json();
}

class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::filesystem::path file) : file_(std::move(file)) {}

  // Any thread. Creates the folder on first use. A failed write is logged once per file until one
  // succeeds again; a line it tore is ended before the next record.
  void Append(const nlohmann::ordered_json& line);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
  engine::LineAppender out_;
  bool failureReported_ = false;
};

}  // namespace Orvane::HyperCasual
