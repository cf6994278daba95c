/*
 * Enters the HUD's enum, record and component types into the global type registry. The string
 * given with each one is separate from the C++ name, so renaming a class in code leaves its
 * registered name as it was.
 */
#include "game/hud/register_hud.h"

#include "engine/core/type_builder.h"
#include "game/hud/kill_count.h"
#include "game/hud/level_complete.h"
#include "game/hud/main_ui.h"

void RegisterHudTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterEnum<UI_KillCountType>("UI_KillCountType", {{"CoinHeader", UI_KillCountType::CoinHeader},
                                                        {"NaguraHeader", UI_KillCountType::NaguraHeader},
                                                        {"SlotHeader", UI_KillCountType::SlotHeader},
                                                        {"None", UI_KillCountType::None}});
  r.RegisterRecord<KillCountUiInfo>("KillCountUiInfo");
  r.RegisterComponent<KillCount>("KillCount");
  r.RegisterComponent<LevelComplete>("LevelComplete");
  r.RegisterComponent<MainUi>("MainUi");
}
