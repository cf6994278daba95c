// The hand windows as the game flow calls them. The windows' own screens come with the hand
// selection; until then the select-hand window closes at once without a change, and the reward
// window takes a free hand and declines one offered for an advertisement.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"

class SelectHandWindow : public engine::Component {
 public:
  // Runs the window until it closes; a chosen hand is written to Main::user.handName.
  virtual engine::Routine Open();

  static void Reflect(engine::TypeBuilder<SelectHandWindow>&) {}
};

class UiRewardHandWindow : public engine::Component {
 public:
  // Runs the window: writes the outcome to Main::user, saves, clears Main::game.rewardData and
  // destroys its own object before it ends.
  virtual engine::Routine CoOpen();

  static void Reflect(engine::TypeBuilder<UiRewardHandWindow>&) {}
};
