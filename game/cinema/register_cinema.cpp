/*
 * One call puts the settings record and the cursor component in the global type registry and ties
 * ".cursor" assets to LoadSettingData.
 */
#include "game/cinema/register_cinema.h"

#include "engine/core/type_builder.h"
#include "engine/core/resources.h"
#include "game/cinema/cursor.h"

void RegisterCinemaTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterRecord<Cinema::SettingData>("Cinema.SettingData");
  r.RegisterComponent<Cinema::Cursor>("Cinema.Cursor");
  engine::Resources::RegisterLoader<Cinema::SettingData>({".cursor"}, Cinema::LoadSettingData);
}
