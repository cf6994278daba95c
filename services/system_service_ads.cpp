#include "services/system_service.h"

namespace Orvane::HyperCasual {

engine::Routine SystemService::CoTryShowInterstitial(float interval, std::string placement) {
  (void)interval;
  (void)placement;
  lastInterstitialShown_ = false;
  co_return;
}

engine::Routine SystemService::CoShowRewarded() { co_return; }

}  // namespace Orvane::HyperCasual
