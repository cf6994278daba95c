// FirebaseWrapper: the Firebase adapter. Unless it is a dummy (the device is in China), it starts
// the SDK's dependency check, whose completion runs on a background continuation: the only work of
// the program off the main thread. That continuation writes the two flags once each
// (Initializing true -> false, Ready false -> true); the main thread reads them at each flush, and
// a stale read only defers sending to a later frame.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "services/analytics.h"
#include "services/sdk/firebase_sdk.h"

namespace Orvane::HyperCasual {

class FirebaseWrapper final : public IFirebaseWrapper {
 public:
  // `sdk` must outlive the wrapper; null behaves as a dummy. `realtimeSinceStartup` is the
  // process's real time at construction, for the completion's log line.
  FirebaseWrapper(bool isDummy, IFirebaseSdk* sdk, double realtimeSinceStartup = 0);

  bool Initializing() const override { return flags_->initializing.load(std::memory_order_acquire); }
  bool Ready() const override { return flags_->ready.load(std::memory_order_acquire); }
  void SendEvent(const Analytics::Event& data) override;
  void SendUserProperty(const Analytics::UserProperty& data) override;

  // The name an event is logged under; empty for a custom event without a name (not sent).
  static std::optional<std::string> FirebaseEventName(const Analytics::Event& data);

 private:
  // Shared with the continuation, so it may complete after the wrapper is gone.
  struct Flags {
    std::atomic<bool> initializing{false};
    std::atomic<bool> ready{false};
  };
  std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
  IFirebaseSdk* sdk_;
};

}  // namespace Orvane::HyperCasual
