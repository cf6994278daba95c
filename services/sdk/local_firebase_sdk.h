// Local stand-in of the Firebase SDKs: nothing leaves the machine; what would be sent is appended
// to <sdk folder>/firebase_events.jsonl ({"name":..,"params":{..}} with typed values),
// firebase_user_properties.jsonl ({"name":..,"value":..}) and crash_reports.jsonl
// ({"message":..,"trace":..,"fatal":true}; caught failures given to RecordException have "fatal": false).
//
// The dependency check completes on a background thread once its delay has passed on the game
// clock (checked at each frame begin), so headless runs stay repeatable.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/core/time.h"
#include "services/sdk/firebase_sdk.h"
#include "services/sdk/json_lines.h"
#include "services/sdk/sdk_settings.h"

namespace Orvane::HyperCasual {

class LocalFirebaseSdk final : public engine::SceneSystem, public IFirebaseSdk {
 public:
  LocalFirebaseSdk(const std::filesystem::path& sdkFolder, AnalyticsSdkSettings settings, engine::Time& time);
  ~LocalFirebaseSdk() override;

  void CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> onComplete) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void SetReportUncaughtExceptionsAsFatal(bool value) override;
  void RecordException(const std::string& message) override;

  // Releases the checks whose delay has passed.
  void OnFrameBegin() override;

  // For tests: waits until every released check has run its completion. Checks not yet due are
  // not waited for; returns false when one is still pending.
  bool WaitForReleasedChecks();

 private:
  struct Check {
    double due = 0;
    bool released = false;
    bool finished = false;
    std::thread worker;
  };
  void RunCheck(Check& check, std::function<void(FirebaseDependencyStatus)> onComplete);

  AnalyticsSdkSettings settings_;
  engine::Time& time_;
  JsonLinesFile events_, userProperties_;
  std::shared_ptr<JsonLinesFile> crashReports_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Check>> checks_;
  std::atomic<int> crashListener_{0};
};

}  // namespace Orvane::HyperCasual
