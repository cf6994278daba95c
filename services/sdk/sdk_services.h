// The SDKs of a run, reached through the scene (Scene::GetService<SdkServices>()).
#pragma once

#include "services/sdk/adjust_sdk.h"
#include "services/sdk/firebase_sdk.h"
#include "services/sdk/mediation_sdk.h"
#include "services/sdk/store_review_sdk.h"

namespace Orvane::HyperCasual {

// Any may be null: the adapters then skip their SDK calls. The scene does not own them.
struct SdkServices {
  IFirebaseSdk* firebase = nullptr;
  IAdjustSdk* adjust = nullptr;
  IMediationSdk* mediation = nullptr;
  IStoreReviewSdk* storeReview = nullptr;
};

}  // namespace Orvane::HyperCasual
