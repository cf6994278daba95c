/*
 * Settles the reward offer one step after opening: a hand offered without an advertisement is
 * owned and worn at once, one that needs it is noted as skipped, and then the window destroys its
 * object.
 */
#include "game/windows/hand_windows.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "game/main/main.h"

engine::Routine SelectHandWindow::Open() { co_return; }

engine::Routine UiRewardHandWindow::CoOpen() {
  co_yield nullptr;
  if (auto offer = Main::game.rewardData) {
    const std::string& name = offer->handMaster->name;
    if (!offer->ad) {
      Main::user.handNames.push_back(name);
      Main::user.handName = name;
    } else {
      Main::user.skippedHandNames.push_back(name);
    }
    Main::user.Save();
  }
  Main::game.rewardData.reset();
  scene().Destroy(gameObject());
}
