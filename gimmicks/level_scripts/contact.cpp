/*
 * Works out what a collider belongs to for the level scripts' contact handlers, by looking for a
 * component on its object or its parents; a null collider gives null or false.
 */
#include "gimmicks/level_scripts/contact.h"

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"

namespace level_scripts {

Enemy* EnemyOf(const engine::Collider* collider) {
  return collider ? collider->gameObject().GetComponentInParent<Enemy>(true) : nullptr;
}

Enemy* LivingEnemyOf(const engine::Collider* collider) {
  Enemy* e = EnemyOf(collider);
  return e && !e->killed ? e : nullptr;
}

bool IsHand(const engine::Collider* collider) {
  if (!collider) return false;
  if (collider->gameObject().GetComponentInParent<Hand>(true)) return true;
  const int player = engine::LayerMask::NameToLayer("Player");
  // A negative index is ruled out first, so a failed layer lookup matches no object.
  return player >= 0 && collider->gameObject().layer() == player;
}

}  // namespace level_scripts
