// The slice of the platform's in-app review service that StoreReview calls.
//
// The real service is outside the program; LocalStoreReviewSdk (local_store_review_sdk.h) stands
// in for it. Both calls answer later, on the main thread; error 0 means none.
#pragma once

#include <functional>
#include <memory>

namespace Orvane::HyperCasual {

// The review service's handle for one flow, passed from the request to the launch.
struct ReviewInfo {
  int id = 0;
};

class IStoreReviewSdk {
 public:
  virtual ~IStoreReviewSdk() = default;
  virtual void RequestReviewFlow(std::function<void(int error, std::shared_ptr<ReviewInfo> info)> onDone) = 0;
  virtual void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info, std::function<void(int error)> onDone) = 0;
};

}  // namespace Orvane::HyperCasual
