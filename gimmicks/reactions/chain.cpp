#include "gimmicks/reactions/chain.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace ruvemoto {

void ReactionCounter::Reflect(engine::TypeBuilder<ReactionCounter>& t) {
  t.Field("threshold", &ReactionCounter::threshold)
      .Field("reactions", &ReactionCounter::reactions)
      .Field("count", &ReactionCounter::count)
      .Method("OnDeath", &ReactionCounter::OnDeath);
}

void ReactionCounter::Start() { RequireEntries(*this, "ReactionCounter", "reactions", reactions); }

void ReactionCounter::OnDeath() {
  if (threshold <= 0) return;
  ++count;
  if (count < threshold) return;
  // Calls past the threshold reach reactions that have run already: they do nothing.
  ReactAll(reactions);
  setEnabled(false);
}

void GroupConstraintsObject::Reflect(engine::TypeBuilder<GroupConstraintsObject>& t) {
  t.Field("reactionObjects", &GroupConstraintsObject::reactionObjects)
      .Method("UnlockConstraints", &GroupConstraintsObject::UnlockConstraints);
}

void GroupConstraintsObject::Start() {
  RequireEntries(*this, "GroupConstraintsObject", "reactionObjects", reactionObjects);
}

void GroupConstraintsObject::UnlockConstraints() {
  for (engine::Rigidbody* body : gameObject().GetComponentsInChildren<engine::Rigidbody>())
    body->setConstraints(engine::RigidbodyConstraints::None);
  ReactAll(reactionObjects);
}

void EnemyConstraintsUnlocker::Reflect(engine::TypeBuilder<EnemyConstraintsUnlocker>& t) {
  t.Field("enemy", &EnemyConstraintsUnlocker::enemy)
      .Field("x", &EnemyConstraintsUnlocker::x)
      .Field("y", &EnemyConstraintsUnlocker::y)
      .Field("z", &EnemyConstraintsUnlocker::z)
      .Method("UnlockConstraints", &EnemyConstraintsUnlocker::UnlockConstraints);
}

void EnemyConstraintsUnlocker::Start() { RequireField(*this, "EnemyConstraintsUnlocker", "enemy", bool(enemy)); }

void EnemyConstraintsUnlocker::UnlockConstraints() {
  Enemy* target = enemy.get();
  if (!target) return;
  if (auto* body = target->GetComponent<engine::Rigidbody>()) ClearPositionFreeze(*body, x, y, z);
}

}  // namespace ruvemoto
