// The choice of the hand offered after a completed level.
#pragma once

#include <memory>

#include "game/data/hand_master.h"
#include "game/data/user_data.h"

// Called once the completed level is counted (user.level is the next level's index) and only when
// hand rewards are on. A free hand whose level has passed comes first; otherwise, when a rewarded
// advertisement is ready, a hand for an advertisement; owned and skipped hands are never offered.
// Null when nothing is on offer.
std::shared_ptr<RewardHandData> ChooseRewardHand(const MasterData& master, const UserData& user, bool rewardedReady);
