// The slice of the Firebase analytics, crash-reporting and app SDKs that the services call.
//
// The real SDK is outside the program; LocalFirebaseSdk (local_firebase_sdk.h) stands in for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Orvane::HyperCasual {

// Outcome of the dependency check, named as the SDK names its statuses.
enum class FirebaseDependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};

std::string_view ToString(FirebaseDependencyStatus status);
// False when `name` is not a status name.
bool ParseFirebaseDependencyStatus(std::string_view name, FirebaseDependencyStatus& out);

struct FirebaseParameter {
  std::string name;
  std::variant<std::int64_t, double, std::string> value;
};

class IFirebaseSdk {
 public:
  virtual ~IFirebaseSdk() = default;

  // Starts the dependency check and fix-up. `onComplete` runs exactly once, on a background
  // thread, unless the SDK is destroyed first; the SDK stays alive while it runs.
  virtual void CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> onComplete) = 0;

  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;

  // Crash reporting: from now on uncaught exceptions are reported as fatal. Any thread.
  virtual void SetReportUncaughtExceptionsAsFatal(bool value) = 0;
  // Crash reporting: a failure the program caught and went on from, reported as non-fatal. Any
  // thread.
  virtual void RecordException(const std::string& message) = 0;
};

}  // namespace Orvane::HyperCasual
