// The system service's side of advertising: interstitial pacing, the rewarded flow, the one-time
// store review and the optional no-connection window.
#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "services/number_text.h"
#include "services/sdk/sdk_services.h"
#include "services/store_review.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

// placement is taken by value because the coroutine goes on using it after it has been suspended.
engine::Routine SystemService::CoTryShowInterstitial(float interval, std::string placement) {
  // Cleared up front so that each early exit below reads as "not shown".
  lastInterstitialShown_ = false;

  if (NoConnectionWindow* window = noConnectionWindow_.get()) co_yield window->CoTryShow();

  // The review takes the place of this attempt's interstitial, whatever its outcome.
  if (saveData_ && !saveData_->reviewRequested && saveData_->totalPlayTime >= reviewRequestTimeInSeconds) {
    engine::Debug::Log("StoreReview: " + ShortestText(saveData_->totalPlayTime) + " >= " +
                       std::to_string(reviewRequestTimeInSeconds));
    const SdkServices* sdks = scene().GetService<SdkServices>();
    // Without the SDK service the review flow still runs, with a null storeReview.
    co_yield StoreReview(sdks ? sdks->storeReview : nullptr).CoRequestReview();
    if (analytics_) analytics_->AddEvent(std::string("ov_store_review"));
    // Stored at once so that later attempts skip this branch. interstitialTimer_ is left alone, so
    // the next attempt can still show an ad.
    saveData_->reviewRequested = true;
    Save();
    co_return;
  }

  // With an interval of 30, a timer at 29.9 ends the attempt and one at 30 goes on.
  if (interstitialTimer_ < interval) co_return;

  if (SoundManager* sound = soundManager.get()) sound->StopAll(false);
  if (AdService* ads = adService.get())
    co_yield ads->CoShowInterstitial(placement.empty() ? std::nullopt : std::optional<std::string>(placement));
  // The service is fetched again because the wait above may have outlasted the earlier pointer.
  // The timer restarts only after an ad was really shown, so a failed attempt can be repeated at
  // the next call.
  if (AdService* ads = adService.get(); ads && ads->LastAdShown()) {
    interstitialTimer_ = 0;
    lastInterstitialShown_ = true;
  }
}

// Leaves the interstitial timer and lastInterstitialShown_ untouched, and ends at once without an
// ad service.
engine::Routine SystemService::CoShowRewarded() {
  if (AdService* ads = adService.get()) co_yield ads->CoShowRewarded();
}

void SystemService::InitNoConnectionWindow(float torrelanceSeconds) {
  engine::Transform* parent = canvasTransform.get();
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  engine::GameObject* made =
      resources && parent ? resources->InstantiatePrefab(NoConnectionWindow::kPrefabPath, scene(), parent) : nullptr;
  NoConnectionWindow* window = made ? made->GetComponent<NoConnectionWindow>() : nullptr;
  // A missing canvas, resource system, prefab or component all end here. noConnectionWindow_ is
  // then not set, and CoTryShowInterstitial skips the window while it is empty.
  if (!window) {
    engine::Debug::LogError(std::string("SystemService.InitNoConnectionWindow: cannot create \"") +
                            NoConnectionWindow::kPrefabPath + "\"" + (parent ? "" : " (no service canvas)"));
    return;
  }
  window->Init(torrelanceSeconds);
  noConnectionWindow_ = window;
}

}  // namespace Orvane::HyperCasual
