/*
 * Drives a store review as a coroutine: it requests a review, waits, launches it and waits again,
 * polling a flag each time it is resumed. The SDK callbacks only fill a shared state that the
 * routine reads. onComplete runs on every path that reaches an end, including failures, and
 * carries no result; errors are only logged.
 */
#include "services/store_review.h"

#include <memory>
#include <string>

#include "engine/core/debug.h"

namespace Orvane::HyperCasual {

namespace {

struct FlowState {
  bool requestDone = false;
  int requestError = 0;
  std::shared_ptr<ReviewInfo> info;
  bool launchDone = false;
  int launchError = 0;
};

engine::Routine CoFlow(IStoreReviewSdk* sdk, std::function<void()> onComplete) {
  if (!sdk) {
    engine::Debug::LogWarning("StoreReview: no review service; skipped");
    if (onComplete) onComplete();
    co_return;
  }
  // The state outlives this routine if it is stopped while an answer is outstanding.
  auto state = std::make_shared<FlowState>();
  sdk->RequestReviewFlow([state](int error, std::shared_ptr<ReviewInfo> info) {
    state->requestError = error;
    state->info = std::move(info);
    // Set last, so the waiting loop sees the error and info already stored.
    state->requestDone = true;
  });
  while (!state->requestDone) co_yield nullptr;
  engine::Debug::Log("StoreReview: request finished");
  if (state->requestError != 0) {
    engine::Debug::LogError("StoreReview: request failed, error " + std::to_string(state->requestError));
    if (onComplete) onComplete();
    co_return;
  }
  // Reached only after a request without error, so info comes from a successful answer.
  sdk->LaunchReviewFlow(state->info, [state](int error) {
    state->launchError = error;
    state->launchDone = true;
  });
  engine::Debug::Log("StoreReview: launch started");
  while (!state->launchDone) co_yield nullptr;
  if (state->launchError != 0)
    engine::Debug::LogError("StoreReview: launch failed, error " + std::to_string(state->launchError));
  engine::Debug::Log("StoreReview: flow ended, error " + std::to_string(state->launchError));
  if (onComplete) onComplete();
}

}  // namespace

engine::Routine StoreReview::CoRequestReview(std::function<void()> onComplete) const {
  // The routine keeps its own copies of the pointer and callback and does not refer to this
  // object.
  return CoFlow(sdk_, std::move(onComplete));
}

}  // namespace Orvane::HyperCasual
