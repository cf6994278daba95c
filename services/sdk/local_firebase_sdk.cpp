/*
 * Records analytics and crash data in files and runs each dependency check on a thread of its own.
 * A check thread sleeps on changed_ until OnFrameBegin releases it by the game clock or the
 * destructor sets stopping_. The mutex guards these flags, and completions run without it. Crash
 * reports come from a log listener whose id is held in crashListener_, where 0 means none.
 */
#include "services/sdk/local_firebase_sdk.h"

#include "engine/core/debug.h"
#include "engine/core/serialize.h"

namespace Orvane::HyperCasual {

namespace {

// The visitor keeps the held type, so an integer 3 is written as 3 and a double 3 as 3.0.
nlohmann::ordered_json ValueJson(const FirebaseParameter& p) {
  return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, p.value);
}

}  // namespace

LocalFirebaseSdk::LocalFirebaseSdk(const std::filesystem::path& sdkFolder, AnalyticsSdkSettings settings,
                                   engine::Time& time)
    : settings_(settings),
      time_(time),
      events_(sdkFolder / "firebase_events.jsonl"),
      userProperties_(sdkFolder / "firebase_user_properties.jsonl"),
      crashReports_(std::make_shared<JsonLinesFile>(sdkFolder / "crash_reports.jsonl")) {}

LocalFirebaseSdk::~LocalFirebaseSdk() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Joined without the mutex, which a waking worker needs to leave its wait. A completion already
  // running is waited for; a check never released ends without calling its completion.
  for (auto& check : checks_)
    if (check->worker.joinable()) check->worker.join();
  if (const int id = crashListener_.exchange(0)) engine::Debug::RemoveListener(id);
}

void LocalFirebaseSdk::CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> onComplete) {
  std::lock_guard lock(mutex_);
  auto check = std::make_unique<Check>();
  check->due = time_.unscaledTimeAsDouble() + settings_.dependencyCheckDelaySeconds;
  // The Check is held by pointer, so this reference stays valid for the thread when checks_ grows.
  Check& ref = *check;
  checks_.push_back(std::move(check));
  ref.worker = std::thread([this, &ref, done = std::move(onComplete)]() mutable { RunCheck(ref, std::move(done)); });
}

void LocalFirebaseSdk::RunCheck(Check& check, std::function<void(FirebaseDependencyStatus)> onComplete) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return check.released || stopping_; });
    // Released wins over stopping: a check released before destruction still reports its status.
    if (!check.released) return;
  }
  // Called without the lock, so the completion may use methods that take the mutex.
  if (onComplete) onComplete(settings_.dependencyStatus);
  {
    std::lock_guard lock(mutex_);
    check.finished = true;
  }
  changed_.notify_all();
}

void LocalFirebaseSdk::OnFrameBegin() {
  bool any = false;
  {
    std::lock_guard lock(mutex_);
    const double now = time_.unscaledTimeAsDouble();
    for (auto& check : checks_)
      if (!check->released && now >= check->due) check->released = any = true;
  }
  if (any) changed_.notify_all();
}

// Must not be called from a completion, since that check is marked finished only after its
// completion returns.
bool LocalFirebaseSdk::WaitForReleasedChecks() {
  std::unique_lock lock(mutex_);
  bool allReleased = true;
  for (auto& check : checks_) {
    if (!check->released) {
      allReleased = false;
      continue;
    }
    changed_.wait(lock, [&] { return check->finished; });
  }
  return allReleased;
}

void LocalFirebaseSdk::LogEvent(const std::string& name) { LogEvent(name, {}); }

void LocalFirebaseSdk::LogEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const FirebaseParameter& p : parameters) params[p.name] = ValueJson(p);
  events_.Append({{"name", name}, {"params", std::move(params)}});
}

void LocalFirebaseSdk::SetUserProperty(const std::string& name, const std::string& value) {
  userProperties_.Append({{"name", name}, {"value", value}});
}

void LocalFirebaseSdk::RecordException(const std::string& message) {
  crashReports_->Append({{"message", message}, {"trace", ""}, {"fatal", false}});
}

void LocalFirebaseSdk::SetReportUncaughtExceptionsAsFatal(bool value) {
  if (!value) {
    // The exchange hands the id to one caller only, so two threads switching this off cannot both
    // remove the listener.
    if (const int id = crashListener_.exchange(0)) engine::Debug::RemoveListener(id);
    return;
  }
  if (crashListener_.load() != 0) return;
  // The listener holds the file itself, so a report racing the SDK's destruction stays safe.
  const int id = engine::Debug::AddListener([file = crashReports_](const engine::LogEntry& entry) {
    if (entry.type != engine::LogType::Exception) return;
    file->Append({{"message", entry.message}, {"trace", entry.trace}, {"fatal", true}});
  });
  int expected = 0;
  // Two threads may both pass the check above and register; the one that finds crashListener_
  // already set removes its own listener, so an exception is not recorded twice.
  if (!crashListener_.compare_exchange_strong(expected, id)) engine::Debug::RemoveListener(id);
}

}  // namespace Orvane::HyperCasual
