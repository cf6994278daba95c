/*
 * Turns incoming calls into reactions or freed bodies: each component registers one method by name
 * in Reflect, and that method does the work. The counter gathers calls until its threshold and
 * then passes its list to ReactAll, the group clears constraints before passing on its own, and
 * the unlocker touches only its enemy's body. Each Start just reports badly filled fields, so the
 * methods must cope with empty references themselves.
 */
#include "gimmicks/reactions/chain.h"

#include "engine/core/field_check.h"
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
      .Method("OnDeath", &ReactionCounter::OnDeath)
      .Check([](const ReactionCounter& c, std::vector<engine::FieldProblem>& out) {
        RequireReactions(c.reactions, "reactions", out);
      });
}

void ReactionCounter::Start() { engine::ReportFieldProblems(*this); }

void ReactionCounter::OnDeath() {
  if (threshold <= 0) return;
  // With a threshold of 2, the first call leaves `count` at 1 and returns, and the second brings
  // it to 2 and goes on. `count` is a registered field, so a value set in the content gives the
  // counter a head start.
  ++count;
  if (count < threshold) return;
  // Calls past the threshold reach reactions that have run already: they do nothing.
  ReactAll(reactions);
  setEnabled(false);
}

void GroupConstraintsObject::Reflect(engine::TypeBuilder<GroupConstraintsObject>& t) {
  t.Field("reactionObjects", &GroupConstraintsObject::reactionObjects)
      .Method("UnlockConstraints", &GroupConstraintsObject::UnlockConstraints)
      .Check([](const GroupConstraintsObject& g, std::vector<engine::FieldProblem>& out) {
        RequireReactions(g.reactionObjects, "reactionObjects", out);
      });
}

void GroupConstraintsObject::Start() { engine::ReportFieldProblems(*this); }

void GroupConstraintsObject::UnlockConstraints() {
  // The bodies are freed before any reaction is called, so the reactions find them already able to
  // move.
  for (engine::Rigidbody* body : gameObject().GetComponentsInChildren<engine::Rigidbody>())
    body->setConstraints(engine::RigidbodyConstraints::None);
  ReactAll(reactionObjects);
}

void EnemyConstraintsUnlocker::Reflect(engine::TypeBuilder<EnemyConstraintsUnlocker>& t) {
  t.Field("enemy", &EnemyConstraintsUnlocker::enemy)
      .Field("x", &EnemyConstraintsUnlocker::x)
      .Field("y", &EnemyConstraintsUnlocker::y)
      .Field("z", &EnemyConstraintsUnlocker::z)
      .Method("UnlockConstraints", &EnemyConstraintsUnlocker::UnlockConstraints)
      .Check([](const EnemyConstraintsUnlocker& u, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(u.enemy, "enemy", out);
      });
}

void EnemyConstraintsUnlocker::Start() { engine::ReportFieldProblems(*this); }

void EnemyConstraintsUnlocker::UnlockConstraints() {
  Enemy* target = engine::As<Enemy>(enemy);
  if (!target) return;
  // The body is looked up on the enemy's own object, and without one nothing happens. Only the
  // chosen axes are released: with just `x` set, freezes on y, z and rotation stay as they were.
  if (auto* body = target->GetComponent<engine::Rigidbody>()) ClearPositionFreeze(*body, x, y, z);
}

}  // namespace ruvemoto
