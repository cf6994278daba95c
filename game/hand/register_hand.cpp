#include "game/hand/register_hand.h"

#include "engine/core/reflection.h"
#include "game/hand/hand.h"
#include "game/input/input_manager.h"
#include "game/player/player.h"
#include "game/player/scene_setting.h"

void RegisterHandTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<Hand>("Hand");
  r.RegisterComponent<InputManager>("InputManager");
  r.RegisterComponent<SceneSetting>("SceneSetting");
  r.RegisterComponent<Player>("Player");
}
