// AdService: the component that speaks to the ad-mediation SDK. This is its seam for the system
// service: start-up, the per-frame step and the state the service reads. Until the mediation
// stand-in exists, no ad is ever loaded or shown and the start routine ends at once.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "services/ad_keys.h"

namespace Orvane::HyperCasual {

class Analytics;
class SystemService;

class AdService : public engine::Component {
 public:
  // A full-screen ad is being shown; play time stops counting meanwhile.
  bool Playing() const { return playing_; }
  bool LastAdShown() const { return lastAdShown_; }
  bool LastRewardedReceived() const { return lastRewardedReceived_; }
  // The SDK's country code designates China (switches Firebase off).
  bool IsInChina() const { return isInChina_; }
  // The emergency next button is visible.
  bool AnyVisible() const { return false; }

  // Start routine: ends when the SDK is initialised or initialisation is skipped.
  engine::Routine CoStart(SystemService& systemService, Analytics* analytics, std::shared_ptr<AdKeys> adKeys);
  void ManualUpdate() {}
  bool ready() const { return ready_; }

  // Test seam until the mediation stand-in exists: marks a full-screen ad as showing.
  void SetPlayingForTesting(bool playing) { playing_ = playing; }

 private:
  Analytics* analytics_ = nullptr;
  std::shared_ptr<AdKeys> adKeys_;
  bool playing_ = false;
  bool lastAdShown_ = false;
  bool lastRewardedReceived_ = false;
  bool isInChina_ = false;
  bool ready_ = false;
};

}  // namespace Orvane::HyperCasual
