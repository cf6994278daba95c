/*
 * Puts both components into the global type registry under the string names given here.
 */
#include "game/player/register_player.h"

#include "engine/core/type_builder.h"
#include "game/player/player.h"
#include "game/player/scene_setting.h"

void RegisterPlayerTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<Player>("Player");
  r.RegisterComponent<SceneSetting>("SceneSetting");
}
