// Player: the level's viewpoint. It turns the touch state into grab, aim and release on the worn
// hand and shakes the camera on a killing punch.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class Main;
class Level;

class Player : public engine::Component {
 public:
  // While true the worn hand follows the virtual camera's target (the showroom sets it).
  bool TargetEnabled = false;

  virtual void Init(Main& main, Level& level);
  // Loads "Hands/" + name onto the player.
  virtual void SetHand(const std::string& handName, Level& level);
  virtual void ManualUpdate() {}
  virtual void ManualLateUpdate() {}
  virtual void ShakeCamera(float duration, float power);

  const std::string& handName() const { return handName_; }
  int manualUpdates = 0;  // frames stepped by the level

  static void Reflect(engine::TypeBuilder<Player>&) {}

 protected:
  std::string handName_;
};
