/*
 * Closes full-screen ads and works the hand windows for the bot by queuing pointer taps. Step
 * tries its handlers in a fixed order and returns true while one of them claims the frame, which
 * keeps Autoplay from pressing on a target. A tap spans two Step calls, the press in one and the
 * release in the next.
 */
#include "game/autoplay/window_player.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/locate.h"
#include "game/level/level.h"
#include "game/main/ab_tests.h"
#include "game/main/main.h"
#include "game/windows/hand_windows.h"
#include "game/windows/ui_button.h"
#include "services/sdk/local_mediation_sdk.h"

namespace {
constexpr int kReadFrames = 30;  // a person looks at a window for half a second before tapping

bool Shown(const engine::Ref<UiButton>& button) { return button && button->gameObject().activeInHierarchy(); }
}  // namespace

bool WindowPlayer::Step(engine::Input& input) {
  // The release goes first and at the stored point, so a press is completed even if its window has
  // gone meanwhile.
  if (releasePending_) {
    input.QueuePointer({engine::PointerEvent::Type::Up, 0, at_});
    releasePending_ = false;
    return true;
  }
  if (CloseAd(input)) return true;
  // The select window handlers dereference Main::instance, so this check must stay ahead of them.
  if (!Main::instance) return false;
  if (RewardWindow(input)) return true;
  if (SelectWindow(input)) return true;
  return MaybeOpenSelectWindow(input);
}

bool WindowPlayer::Tap(engine::Input& input, const std::string& name) {
  const std::optional<engine::Vector2> at = engine::LocateUiObject(scene_, name);
  if (!at) {
    engine::Debug::LogWarning("Autoplay: no '" + name + "' on screen to tap");
    return false;
  }
  at_ = *at;
  input.QueuePointer({engine::PointerEvent::Type::Down, 0, at_});
  releasePending_ = true;
  ++taps_;
  return true;
}

// The first call arms the delay and already counts one frame off it: with 30, calls 1 to 30 return
// false and call 31 returns true. Callers clear `seen` when their window is gone, so its next
// appearance waits afresh.
bool WindowPlayer::TimeToTap(bool& seen) {
  if (!seen) {
    seen = true;
    delay_ = kReadFrames;
  }
  if (delay_ > 0) {
    --delay_;
    return false;
  }
  delay_ = kReadFrames;  // if a tap is lost, try again later rather than every frame
  return true;
}

bool WindowPlayer::CloseAd(engine::Input& input) {
  // In a window the network's full-screen ad waits for its X (headless it closes by itself); a
  // person does not tap the ad meanwhile.
  using Sdk = Orvane::HyperCasual::LocalMediationSdk;
  if (!engine::LocateUiObject(scene_, Sdk::kFullScreenAdName)) {
    sawAdClose_ = false;
    return false;
  }
  const char* name = Sdk::kCloseControlName;
  if (!engine::LocateUiObject(scene_, name)) return true;
  if (TimeToTap(sawAdClose_)) Tap(input, name);
  return true;
}

bool WindowPlayer::RewardWindow(engine::Input& input) {
  UiRewardHandWindow* window = scene_.FindObjectOfType<UiRewardHandWindow>();
  if (!window || !window->root || !window->root->gameObject().activeInHierarchy()) {
    sawReward_ = false;
    return false;
  }
  if (!TimeToTap(sawReward_)) return true;
  if (Shown(window->getFreeButton)) Tap(input, window->getFreeButton->gameObject().name());
  else if (Shown(window->playAdButton)) Tap(input, window->playAdButton->gameObject().name());
  return true;
}

bool WindowPlayer::SelectWindow(engine::Input& input) {
  SelectHandWindow* window = Main::instance->selectHandWindow.get();
  if (!window || !window->gameObject().activeInHierarchy()) {
    sawSelect_ = false;
    return false;
  }
  if (!TimeToTap(sawSelect_)) return true;
  // switchTo_ holds a choice only after MaybeOpenSelectWindow set it. It is cleared after one try,
  // so a window still open at the next tap gets its close button pressed.
  const bool tapped = !switchTo_.empty() && Tap(input, "HandItem_" + switchTo_);
  if (!tapped && window->closeButton) Tap(input, window->closeButton->gameObject().name());
  switchTo_.clear();
  return true;
}

bool WindowPlayer::MaybeOpenSelectWindow(engine::Input& input) {
  const UserData& user = Main::user;
  UiButton* button = Main::instance->selectHandButton.get();
  Level* level = Main::instance->level.get();
  if (!button || !button->gameObject().activeInHierarchy() || !level || level->Completed() || level->Dead()) return false;
  // One attempt per level, on the last of every kSwitchEvery levels: a value of 5 would pick
  // levels 4, 9 and 14.
  if (Main::game.rewardData || user.level == lastSwitchLevel_ || user.level % kSwitchEvery != kSwitchEvery - 1) return false;
  // The next owned hand after the worn one, in catalogue order.
  std::vector<std::string> owned;
  for (const auto& entry : Main::master.hands)
    if (std::find(user.handNames.begin(), user.handNames.end(), entry->name) != user.handNames.end()) owned.push_back(entry->name);
  if (owned.size() < 2) return false;
  auto worn = std::find(owned.begin(), owned.end(), user.handName);
  // Wraps around: with A, B, C owned, B gives C, and C or an unowned hand gives A. The end test
  // must come first, as worn + 1 is invalid there.
  switchTo_ = worn == owned.end() || worn + 1 == owned.end() ? owned.front() : *(worn + 1);
  lastSwitchLevel_ = user.level;
  return Tap(input, button->gameObject().name());
}
