// The engine's log stream: the one process-wide logger.
//
// Every entry carries the frame and time of the scene clock (SetClock), goes to the player log
// (one JSON object a line, when open), to stderr in a development run, and to the listeners in the
// order they were added. Safe to call from any thread; entries are delivered one at a time.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

// "log", "warning", "error", "exception": the names used in the player log and on stderr.
std::string_view ToString(LogType type);

// A type's readable C++ name, for messages ("engine::Transform" rather than the mangled form).
std::string TypeNameOf(const std::type_info& type);

struct LogEntry {
  double time = 0;  // scene time at the moment of logging
  int frame = 0;    // scene frame count at the moment of logging
  LogType type = LogType::Log;
  std::string message;
  std::string trace;  // the stack or context text of an exception; empty otherwise
};

class Debug {
 public:
  using Listener = std::function<void(const LogEntry&)>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogException(std::string_view message, std::string_view trace);
  // The message is the exception's type name and what(), e.g. "std::runtime_error: boom".
  static void LogException(const std::exception& exception, std::string_view trace = {});

  // Listeners are called in add order. One added during a dispatch first hears the next entry; one
  // removed during a dispatch is not called again, not even for the entry being delivered.
  // An entry logged by a listener reaches the listeners once, after the entry that caused it;
  // entries logged while that one is delivered go to the player log and stderr only, so a
  // listener that logs cannot recurse. A listener that throws is reported the same way.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);  // unknown ids are ignored

  // The development run switch: when on, every entry is also echoed to stderr as "[type] message",
  // a trace following on indented lines.
  static bool isDevelopment();
  static void SetDevelopment(bool development);

  // Appends every later entry to `file` (creating its folders) as one JSON object a line:
  // {"time":..,"frame":..,"type":"..","message":"..","trace":".."}, flushed per entry. Replaces a
  // log already open. Returns false (and reports it on stderr) if the file cannot be opened.
  static bool OpenPlayerLog(const std::filesystem::path& file);
  static void ClosePlayerLog();
  static std::filesystem::path playerLogPath();  // empty when no player log is open

  // Called by the scene once a frame so entries carry its frame count and time.
  static void SetClock(int frame, double time);

 private:
  static void Write(LogType type, std::string_view message, std::string_view trace);
};

}  // namespace engine
