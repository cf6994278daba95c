#include "game/register.h"

#include "game/data/hand_master.h"
#include "game/data/user_data.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/level/time_limit_ui.h"
#include "game/main/main.h"
#include "game/player/player.h"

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
}
