// Records every log entry made while it lives, so a test can assert what was reported.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/debug.h"

namespace engine::testing {

class LogRecorder {
 public:
  LogRecorder() : id_(Debug::AddListener([this](const LogEntry& entry) {
                    std::lock_guard lock(mutex_);
                    entries_.push_back(entry);
                  })) {}
  ~LogRecorder() { Debug::RemoveListener(id_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<LogEntry> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

  int count(LogType type) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const LogEntry& e) { return e.type == type; }));
  }

  // True if an entry of `type` has `text` in its message.
  bool contains(LogType type, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
      return e.type == type && e.message.find(text) != std::string::npos;
    });
  }

  // Entries of type Warning or worse, for "nothing went wrong" checks.
  int problems() const {
    return count(LogType::Warning) + count(LogType::Error) + count(LogType::Exception);
  }

  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  int id_;
};

}  // namespace engine::testing
