// WindowPlayer: the autoplay bot's use of the hand windows, by taps on their buttons as a person
// would make them: it takes every hand offered after a level (free, or by watching the
// advertisement), now and then opens the select-hand window to wear another owned hand, and
// closes a full-screen ad with its X once the ad lets it.
#pragma once

#include <string>

#include "engine/math/math.h"

namespace engine {
class Scene;
class Input;
}  // namespace engine

class WindowPlayer {
 public:
  // Levels between hand changes: the bot switches on every index that is one short of a multiple.
  static constexpr int kSwitchEvery = 4;

  explicit WindowPlayer(engine::Scene& scene) : scene_(scene) {}

  // True when it used this frame's input (a window is open or a tap is under way): the bot
  // then does nothing else. Call only while no press of the bot's own is held.
  bool Step(engine::Input& input);

  int taps() const { return taps_; }

 private:
  bool Tap(engine::Input& input, const std::string& name);
  // A person looks at what just appeared for a moment before tapping it; `seen` marks that it is up.
  bool TimeToTap(bool& seen);
  bool CloseAd(engine::Input& input);
  bool RewardWindow(engine::Input& input);
  bool SelectWindow(engine::Input& input);
  bool MaybeOpenSelectWindow(engine::Input& input);

  engine::Scene& scene_;
  bool releasePending_ = false;
  engine::Vector2 at_{0, 0};
  int delay_ = 0;
  bool sawAdClose_ = false;
  bool sawReward_ = false;
  bool sawSelect_ = false;
  int lastSwitchLevel_ = -1;
  std::string switchTo_;
  int taps_ = 0;
};
