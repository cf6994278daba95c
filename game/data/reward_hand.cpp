/*
 * Picks the hand to offer by running one search over the catalogue twice, first by free level and
 * then by advertisement level. The search takes the level field as a member pointer, so both
 * passes follow the same rules.
 */
#include "game/data/reward_hand.h"

#include <algorithm>

namespace {

bool OwnedOrSkipped(const UserData& user, const std::string& name) {
  auto has = [&](const std::vector<std::string>& list) { return std::find(list.begin(), list.end(), name) != list.end(); };
  return has(user.handNames) || has(user.skippedHandNames);
}

std::shared_ptr<HandMaster> FirstPassed(const MasterData& master, const UserData& user, int HandMaster::*level) {
  std::vector<std::shared_ptr<HandMaster>> candidates;
  // The test for -1 is needed because -1 is below any valid level index and would otherwise count
  // as passed.
  for (const auto& h : master.hands)
    if ((*h).*level != -1 && (*h).*level < user.level && !OwnedOrSkipped(user, h->name)) candidates.push_back(h);
  if (candidates.empty()) return nullptr;
  // The lowest level wins, and the stable sort keeps catalogue order on ties. At level 120, levels
  // 50 and 100 both qualify and 50 is chosen; once that hand is owned or skipped, 100 follows.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [level](const auto& a, const auto& b) { return (*a).*level < (*b).*level; });
  return candidates.front();
}

}  // namespace

std::shared_ptr<RewardHandData> ChooseRewardHand(const MasterData& master, const UserData& user, bool rewardedReady) {
  if (auto free = FirstPassed(master, user, &HandMaster::freeLevel))
    return std::make_shared<RewardHandData>(RewardHandData{free, false});
  if (!rewardedReady) return nullptr;
  if (auto ad = FirstPassed(master, user, &HandMaster::adLevel))
    return std::make_shared<RewardHandData>(RewardHandData{ad, true});
  return nullptr;
}
