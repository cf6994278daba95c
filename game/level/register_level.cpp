/*
 * Enters the level's components, the RuleType enumeration and DemoLevel's input record into the
 * global type registry under fixed names; RuleType goes in before the components, and the record
 * before DemoLevel, the component it is nested in.
 */
#include "game/level/register_level.h"

#include "engine/core/type_builder.h"
#include "game/level/demo_level.h"
#include "game/level/level.h"
#include "game/level/time_limit_ui.h"

void RegisterLevelTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterEnum<RuleType>("RuleType", {{"Eliminate", RuleType::Eliminate}, {"TimeLimit", RuleType::TimeLimit}});
  r.RegisterComponent<Level>("Level");
  r.RegisterComponent<EnemyParent>("EnemyParent");
  r.RegisterComponent<EliminateRule>("EliminateRule");
  r.RegisterComponent<TimeLimitRule>("TimeLimitRule");
  r.RegisterComponent<TimeLimitUi>("TimeLimitUi");
  r.RegisterRecord<DemoLevel::InputData>("DemoLevel.InputData");
  r.RegisterComponent<DemoLevel>("DemoLevel");
}
