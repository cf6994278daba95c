#include "game/enemy/enemy.h"

#include "game/level/enemy_parent.h"
#include "game/level/level.h"

void Enemy::Init(Level& l, EnemyParent& p) {
  level = engine::Ref<Level>(l);
  parent = engine::Ref<EnemyParent>(p);
}

void Enemy::ForceLookAt(engine::Transform& target) { forcedLookTarget = engine::Ref<engine::Transform>(target); }
