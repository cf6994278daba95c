/*
 * Enters the kill type, the enemy component and the segmented figure with its parts in the global
 * type registry, each under the string name by which reflection then knows it.
 */
#include "game/enemy/register_enemy.h"

#include "engine/core/type_builder.h"
#include "game/enemy/enemy.h"
#include "game/enemy/segmented_figure.h"
#include "game/level/level.h"

void RegisterEnemyTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterEnum<Enemy::KillType>("KillType", {{"Punch", Enemy::KillType::Punch},
                                               {"Power", Enemy::KillType::Power},
                                               {"Explosion", Enemy::KillType::Explosion}});
  r.RegisterComponent<Enemy>("Enemy");
  r.RegisterRecord<SegmentedFigurePart>("SegmentedFigurePart");
  r.RegisterComponent<SegmentedFigure>("SegmentedFigure");
}
