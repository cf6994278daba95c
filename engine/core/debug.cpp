/*
 * Records log entries from any thread and passes them to listeners, with one process-wide state
 * behind one mutex. Write stamps an entry with the clock, and Dispatch sends it to the sinks first
 * and then to the listeners. The dispatch depth decides what becomes of entries that listeners log
 * themselves: they are queued during the first delivery and go only to the sinks while the queue
 * drains. Listener removal follows the same depth, so the list does not shrink under a running
 * delivery.
 */
#include "engine/core/debug.h"

#include "engine/core/serialize.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

struct ListenerSlot {
  int id;
  std::shared_ptr<Debug::Listener> call;  // shared so a call survives the list growing under it
};

// All of the logger's state. The mutex is recursive because listeners log from inside a dispatch
// on the same thread; entries from other threads wait until a dispatch is over.
struct LogState {
  std::recursive_mutex mutex;
  std::vector<ListenerSlot> listeners;  // a removed slot has a null call until compacted
  int nextId = 1;
  int dispatchDepth = 0;  // 0 idle, 1 delivering an entry, 2 delivering entries logged by listeners
  std::deque<LogEntry> pending;  // logged by listeners at depth 1, delivered afterwards
  bool development = false;
  std::ofstream playerLog;
  std::filesystem::path playerLogPath;
  int frame = 0;
  double time = 0;
};

LogState& State() {
  // Never destroyed, so logging from static destructors stays safe.
  static LogState* state = new LogState();
  return *state;
}


void EchoToStderr(const LogEntry& entry) {
  std::string text = "[";
  text += ToString(entry.type);
  text += "] ";
  text += entry.message;
  text += '\n';
  if (!entry.trace.empty()) {
    std::size_t start = 0;
    while (start < entry.trace.size()) {
      std::size_t end = entry.trace.find('\n', start);
      if (end == std::string::npos) end = entry.trace.size();
      text += "    ";
      text.append(entry.trace, start, end - start);
      text += '\n';
      // Steps over the newline. For the trace "a\n" the next start is 2, the size, so a trailing
      // newline adds no blank line.
      start = end + 1;
    }
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void WriteSinks(LogState& state, const LogEntry& entry) {
  if (state.playerLog.is_open()) {
    nlohmann::ordered_json line = {{"time", entry.time},
                                   {"frame", entry.frame},
                                   {"type", ToString(entry.type)},
                                   {"message", entry.message},
                                   {"trace", entry.trace}};
    // Messages may carry arbitrary bytes; the log stays valid JSON either way.
    state.playerLog << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Pushes the line out at once, so it is not lost in the stream's buffer if the process dies
    // next.
    state.playerLog.flush();
  }
  if (state.development) EchoToStderr(entry);
}

// Reports a throwing listener without handing the report back to listeners at this depth.
void ReportListenerFailure(LogState& state, const LogEntry& cause, const char* what) {
  // Stamped with the current clock rather than the cause's, which may have waited in the queue.
  LogEntry failure{state.time, state.frame, LogType::Error,
                   std::string("log listener threw while handling \"") + cause.message +
                       "\": " + what,
                   {}};
  WriteSinks(state, failure);
  // Queued at depth 1 only. At depth 2 a listener that throws on each entry would refill the queue
  // without end.
  if (state.dispatchDepth == 1) state.pending.push_back(std::move(failure));
}

void Deliver(LogState& state, const LogEntry& entry) {
  // Only slots present now hear this entry; later ones are appended past `count`.
  const std::size_t count = state.listeners.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Holding a copy keeps the function alive while it runs, even if the listener removes itself
    // and its slot is reset.
    const std::shared_ptr<Debug::Listener> call = state.listeners[i].call;
    if (!call) continue;
    try {
      (*call)(entry);
    } catch (const std::exception& e) {
      ReportListenerFailure(state, entry, e.what());
    } catch (...) {
      ReportListenerFailure(state, entry, "unknown exception");
    }
  }
}

void Dispatch(LogState& state, LogEntry entry) {
  // Runs before the depth checks, so entries that reach no listener are still recorded.
  WriteSinks(state, entry);
  if (state.dispatchDepth == 1) {
    state.pending.push_back(std::move(entry));
    return;
  }
  if (state.dispatchDepth > 1) return;

  state.dispatchDepth = 1;
  Deliver(state, entry);
  state.dispatchDepth = 2;
  // If a listener logs B while handling A, B waits here and is delivered at depth 2. If B's
  // delivery logs C, Dispatch returns early after the sinks, so the queue can only shrink and the
  // loop ends.
  while (!state.pending.empty()) {
    LogEntry next = std::move(state.pending.front());
    state.pending.pop_front();
    Deliver(state, next);
  }
  state.dispatchDepth = 0;
  // Slots are erased only now because Deliver walks the list by index, and an earlier erase would
  // shift the slots it has yet to visit.
  std::erase_if(state.listeners, [](const ListenerSlot& slot) { return !slot.call; });
}

}  // namespace

std::string_view ToString(LogType type) {
  switch (type) {
    case LogType::Log: return "log";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
    case LogType::Exception: return "exception";
  }
  // Reached only by a value outside the enumerators.
  return "log";
}

void Debug::Write(LogType type, std::string_view message, std::string_view trace) {
  LogState& state = State();
  // Taken before the clock is read, so time and frame come from the same SetClock call.
  std::lock_guard lock(state.mutex);
  Dispatch(state, LogEntry{state.time, state.frame, type, std::string(message), std::string(trace)});
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message, {}); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message, {}); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message, {}); }

void Debug::LogException(std::string_view message, std::string_view trace) {
  Write(LogType::Exception, message, trace);
}

void Debug::LogException(const std::exception& exception, std::string_view trace) {
  // typeid on a reference to a polymorphic class gives the dynamic type, so a std::runtime_error
  // is named as such although the parameter is std::exception.
  Write(LogType::Exception, TypeNameOf(typeid(exception)) + ": " + exception.what(), trace);
}

int Debug::AddListener(Listener listener) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Ids count up from 1 and are not reused after a removal, so an old id does not remove a newer
  // listener.
  const int id = state.nextId++;
  state.listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
  return id;
}

void Debug::RemoveListener(int id) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  for (auto it = state.listeners.begin(); it != state.listeners.end(); ++it) {
    if (it->id != id) continue;
    if (state.dispatchDepth > 0) {
      it->call.reset();  // the dispatch in progress skips it; compacted when the dispatch ends
    } else {
      state.listeners.erase(it);
    }
    // Must leave the loop here: erase has invalidated the iterator, and ids are unique, so there
    // is nothing more to find.
    return;
  }
}

bool Debug::isDevelopment() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  return state.development;
}

void Debug::SetDevelopment(bool development) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.development = development;
}

bool Debug::OpenPlayerLog(const std::filesystem::path& file) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // The old log is given up before the new one is tried, so a failed open leaves no log open and
  // an empty path.
  state.playerLog.close();
  // Closing a stream with no open file sets its fail bit; this resets it.
  state.playerLog.clear();
  state.playerLogPath.clear();

  std::error_code ec;
  // A folder error is kept in ec instead of thrown. It matters only if the open below fails too,
  // and is then added to the message.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  state.playerLog.open(file, std::ios::out | std::ios::app | std::ios::binary);
  if (!state.playerLog.is_open()) {
    std::string text = "[error] cannot open the player log '" + file.string() + "'";
    if (ec) text += ": " + ec.message();
    text += '\n';
    // Written directly to stderr, so it appears even when the development echo is off.
    std::fputs(text.c_str(), stderr);
    return false;
  }
  state.playerLogPath = file;
  return true;
}

void Debug::ClosePlayerLog() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.playerLog.close();
  state.playerLog.clear();
  state.playerLogPath.clear();
}

std::filesystem::path Debug::playerLogPath() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  return state.playerLogPath;
}

void Debug::SetClock(int frame, double time) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.frame = frame;
  state.time = time;
}

std::string TypeNameOf(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below, which also accepts the
  // null of a failed call. On failure the raw name is used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
  std::free(demangled);
  return name;
}

}  // namespace engine
