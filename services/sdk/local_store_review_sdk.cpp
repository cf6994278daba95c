/*
 * Answers review requests and launches without a platform, by way of a queue. Both calls log
 * themselves, then put a closure in pending_ with its due time. OnFrameBegin takes out the
 * closures that are due and runs them; each logs its answer and then calls the caller's callback,
 * if there is one. Closures still queued when the object is destroyed are dropped unanswered.
 */
#include "services/sdk/local_store_review_sdk.h"

#include <cmath>

namespace Orvane::HyperCasual {

namespace {

// Rounds to milliseconds for the log, so 1.23456 becomes 1.235; due times keep full precision.
double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

}  // namespace

LocalStoreReviewSdk::LocalStoreReviewSdk(const std::filesystem::path& sdkFolder, StoreReviewSdkSettings settings,
                                         engine::Time& time)
    : settings_(settings), time_(time), record_(sdkFolder / "store_review.jsonl") {}

void LocalStoreReviewSdk::RequestReviewFlow(std::function<void(int, std::shared_ptr<ReviewInfo>)> onDone) {
  const double now = time_.unscaledTimeAsDouble();
  record_.Append({{"time", Rounded(now)}, {"call", "request_review_flow"}});
  pending_.push_back({now + settings_.delaySeconds, [this, onDone = std::move(onDone)] {
                        const int error = settings_.requestErrorCode;
                        // The id is incremented first, so the first flow is 1 and a logged flow of
                        // 0 means none was given. A failed request uses up no id and hands over
                        // null.
                        auto info = error == 0 ? std::make_shared<ReviewInfo>(ReviewInfo{++lastFlow_}) : nullptr;
                        record_.Append({{"time", Rounded(time_.unscaledTimeAsDouble())},
                                        {"callback", "request_review_flow"},
                                        {"error", error}});
                        if (onDone) onDone(error, std::move(info));
                      }});
}

void LocalStoreReviewSdk::LaunchReviewFlow(std::shared_ptr<ReviewInfo> info, std::function<void(int)> onDone) {
  const double now = time_.unscaledTimeAsDouble();
  record_.Append({{"time", Rounded(now)}, {"call", "launch_review_flow"}, {"flow", info ? info->id : 0}});
  pending_.push_back({now + settings_.delaySeconds, [this, valid = info != nullptr, onDone = std::move(onDone)] {
                        // Launching without a flow from a request is the caller's fault; the
                        // platform answers it with an error too.
                        const int error = valid ? settings_.launchErrorCode : -100;
                        record_.Append({{"time", Rounded(time_.unscaledTimeAsDouble())},
                                        {"callback", "launch_review_flow"},
                                        {"error", error}});
                        if (onDone) onDone(error);
                      }});
}

void LocalStoreReviewSdk::OnFrameBegin() {
  // In request order; answers queued by an answer wait for a later frame.
  const double now = time_.unscaledTimeAsDouble();
  // Due entries leave pending_ before any is run, because a callback may request or launch again
  // and push_back could then reallocate the vector being walked.
  std::vector<Pending> due;
  std::erase_if(pending_, [&](Pending& p) {
    // The small tolerance keeps floating-point error from holding an answer back a frame.
    if (p.due > now + 1e-9) return false;
    due.push_back(std::move(p));
    return true;
  });
  for (Pending& p : due) p.deliver();
}

}  // namespace Orvane::HyperCasual
