/*
 * Starts the SDK's dependency check and translates analytics events and user properties into SDK
 * calls. The constructor launches the check, whose callback publishes the outcome through two
 * shared atomic flags that Initializing and Ready read. SendEvent and SendUserProperty don't test
 * those flags, so the caller must check Ready before sending.
 */
#include "services/firebase_wrapper.h"

#include "engine/core/debug.h"
#include "services/number_text.h"

namespace Orvane::HyperCasual {

FirebaseWrapper::FirebaseWrapper(bool isDummy, IFirebaseSdk* sdk, double realtimeSinceStartup) : sdk_(sdk) {
  // Both flags stay false here: nothing is pending and the wrapper never becomes ready.
  if (isDummy || !sdk_) return;
  // Set before the call: a check that completes at once clears the flag, and a later store would
  // leave it true for good.
  flags_->initializing.store(true, std::memory_order_release);
  const auto started = std::chrono::steady_clock::now();
  // Captures the flags and the SDK pointer but not `this`, as the wrapper may be gone by then.
  sdk_->CheckAndFixDependenciesAsync([flags = flags_, sdk = sdk_, started, realtimeSinceStartup](FirebaseDependencyStatus status) {
    // Start time plus the steady time elapsed: 1.5 s at construction and 0.25 s of checking log as
    // 1.750.
    const double seconds =
        realtimeSinceStartup + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine::Debug::Log("Firebase.CheckAndFixDependenciesAsync: t=" + FixedText(seconds, 3) +
                       " status=" + std::string(ToString(status)));
    if (status == FirebaseDependencyStatus::Available) {
      sdk->SetReportUncaughtExceptionsAsFatal(true);
      flags->ready.store(true, std::memory_order_release);
    } else {
      engine::Debug::LogError("Firebase Dependencies error: " + std::string(ToString(status)));
    }
    // Last: the main thread sends its queue once this clears, and must see `ready` by then.
    flags->initializing.store(false, std::memory_order_release);
  });
}

std::optional<std::string> FirebaseWrapper::FirebaseEventName(const Analytics::Event& data) {
  switch (data.Type) {
    case Analytics::EventType::AppOpen: return "app_open";
    case Analytics::EventType::LevelStart: return "level_start";
    case Analytics::EventType::LevelEnd: return "level_end";
    case Analytics::EventType::Custom: return data.CustomName;
  }
  // Reached only when Type holds none of the values above; SendEvent then drops the event.
  return std::nullopt;
}

void FirebaseWrapper::SendEvent(const Analytics::Event& data) {
  if (!sdk_) return;
  const auto name = FirebaseEventName(data);
  if (!name) return;
  if (data.Parameters.empty()) {
    sdk_->LogEvent(*name);
    return;
  }
  std::vector<FirebaseParameter> parameters;
  parameters.reserve(data.Parameters.size());
  for (const Analytics::Param& p : data.Parameters) {
    FirebaseParameter fp;
    // The name follows Type and the value follows ValueType, independently of each other.
    switch (p.Type) {
      case Analytics::ParamType::LevelName: fp.name = "level_name"; break;
      case Analytics::ParamType::Index: fp.name = "index"; break;
      case Analytics::ParamType::Custom: fp.name = p.CustomName; break;
    }
    switch (p.ValueType) {
      case Analytics::ValueType::Int: fp.value = p.IntValue; break;
      case Analytics::ValueType::Float: fp.value = p.FloatValue; break;
      case Analytics::ValueType::String: fp.value = p.StringValue; break;
    }
    parameters.push_back(std::move(fp));
  }
  sdk_->LogEvent(*name, parameters);
}

void FirebaseWrapper::SendUserProperty(const Analytics::UserProperty& data) {
  if (!sdk_) return;
  for (const auto& [key, value] : data.Pairs) sdk_->SetUserProperty(key, value);
}

}  // namespace Orvane::HyperCasual
