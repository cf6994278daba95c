// UiRewardHandWindow: offers the hand of Main::game.rewardData after a completed level, free (one
// button that takes it) or for a rewarded advertisement (a play button and, after 2 s, a decline).
// The outcome goes to the saved user data: unlocked and worn, or recorded as skipped. The window
// then clears the offer and destroys itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"
#include "game/windows/ui_button.h"

class UiRewardHandWindow : public engine::Component {
 public:
  static constexpr float skipDelay = 2.0f;  // seconds of game time before the decline shows

  engine::Ref<engine::Transform> root;  // the panel, shown with the offer
  engine::Ref<UiButton> playAdButton;
  engine::Ref<UiButton> skipAdButton;
  engine::Ref<UiButton> getFreeButton;
  engine::Ref<engine::Text> handNameText;  // optional: the offered hand's name

  // Runs the window; ends after it has destroyed itself, with the offer cleared in every case.
  virtual engine::Routine CoOpen();
  // Clears the offer and destroys the window's object.
  void Close();

  static void Reflect(engine::TypeBuilder<UiRewardHandWindow>& t);
};
