#include "game/register.h"

#include "game/data/hand_master.h"
#include "game/effects/pendulum.h"
#include "game/enemy/register_enemy.h"
#include "game/hand/register_hand.h"
#include "game/hud/register_hud.h"
#include "game/input/input_manager.h"
#include "game/windows/register_windows.h"
#include "game/player/scene_setting.h"
#include "game/data/user_data.h"
#include "game/enemy/enemy.h"
#include "game/level/demo_level.h"
#include "game/level/level.h"
#include "game/level/time_limit_ui.h"
#include "game/main/main.h"
#include "game/player/player.h"
#include "services/pointer/full_screen_input_handler.h"

void RegisterGameTypes() {
  RegisterGameDataTypes();
  RegisterUserDataTypes();
  auto& r = engine::TypeRegistry::Global();
  r.RegisterEnum<RuleType>("RuleType", {{"Eliminate", RuleType::Eliminate}, {"TimeLimit", RuleType::TimeLimit}});
  r.RegisterComponent<Level>("Level");
  r.RegisterComponent<EnemyParent>("EnemyParent");
  r.RegisterComponent<EliminateRule>("EliminateRule");
  r.RegisterComponent<TimeLimitRule>("TimeLimitRule");
  r.RegisterComponent<TimeLimitUi>("TimeLimitUi");
  r.RegisterComponent<Player>("Player");
  r.RegisterComponent<Enemy>("Enemy");
  r.RegisterComponent<Main>("Main");
  RegisterWindowTypes();
  RegisterHudAndEffectTypes();
  RegisterEnemyTypes();
  RegisterHandTypes();
  RegisterPendulumTypes();
  RegisterDemoLevelTypes();
  Orvane::RegisterPointerTypes();
}
