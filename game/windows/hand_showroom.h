// HandShowroom: in the reward showroom, shows the offered hand (Main::game.rewardData) large on
// its object, turning slowly, so the player sees what the reward window offers.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class HandShowroom : public engine::Component {
 public:
  float scale = 3.0f;
  float spinSpeed = 50.0f;  // degrees a second about the vertical

  // The shown copy; null when there is no offer.
  engine::GameObject* shown() const { return shown_.get(); }

  static void Reflect(engine::TypeBuilder<HandShowroom>& t);

 protected:
  // The offer is read when the showroom is made: the window may clear it in its first frame.
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::GameObject> shown_;
};
