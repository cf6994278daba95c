// RewardedAds: what the hand windows use of the rewarded-advertisement flow. The game's flow is the
// system service's; tests install their own to drive readiness and the reward outcome.
#pragma once

#include "engine/core/routine.h"

class RewardedAds {
 public:
  virtual ~RewardedAds() = default;
  virtual bool Ready() const = 0;         // a rewarded advertisement is loaded
  virtual bool Playing() const = 0;       // an advertisement is on screen
  virtual engine::Routine CoShow() = 0;   // shows it; ends when it is closed
  virtual void Load() = 0;                // asks for the next one
  virtual bool LastReceived() const = 0;  // the last one shown earned its reward

  // The installed flow, else the running game's system service (never ready without one).
  static RewardedAds& Current();
  // Installs a flow (null restores the system service's); the caller keeps it alive.
  static void Install(RewardedAds* ads);
};
