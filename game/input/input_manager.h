// InputManager: the full-screen touch surface the player reads. The touch tracking itself comes
// with the hand; here is the switch the game flow uses while a window is open.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class InputManager : public engine::Component {
 public:
  bool inputEnabled = true;

  static void Reflect(engine::TypeBuilder<InputManager>& t) { t.Field("inputEnabled", &InputManager::inputEnabled); }
};
