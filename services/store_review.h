// StoreReview: runs the platform's in-app review flow (request a flow, then launch it) and ends
// when it is over. Errors are logged, never thrown: the caller counts the review as asked either way.
#pragma once

#include <functional>

#include "engine/core/routine.h"
#include "services/sdk/store_review_sdk.h"

namespace Orvane::HyperCasual {

class StoreReview {
 public:
  // `sdk` may be null (no review service on this platform): the flow then ends at once, logged.
  // The SDK must outlive the routines.
  explicit StoreReview(IStoreReviewSdk* sdk) : sdk_(sdk) {}

  engine::Routine CoRequestReview() const { return CoRequestReview({}); }
  // `onComplete`, when given, runs once the flow is over.
  engine::Routine CoRequestReview(std::function<void()> onComplete) const;

 private:
  IStoreReviewSdk* sdk_;
};

}  // namespace Orvane::HyperCasual
