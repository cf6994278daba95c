// What sets reactions off in groups: a counter of deaths, a group that frees its bodies, and an
// enemy's body unlocked by an event.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "gimmicks/reactions/reaction.h"

class Enemy;

namespace ruvemoto {

// Counts OnDeath calls and, at `threshold`, sets off every reaction in order and disables itself.
// A threshold of 0 or below never fires.
class ReactionCounter : public engine::Component {
 public:
  int threshold = 2;
  std::vector<engine::Ref<engine::Object>> reactions;  // reactions, or objects carrying one
  int count = 0;

  void OnDeath();
  static void Reflect(engine::TypeBuilder<ReactionCounter>& t);

 protected:
  void Start() override;
};

// Frees every rigid body on its object and its active descendants in all axes, then sets off its
// reactions in order.
class GroupConstraintsObject : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> reactionObjects;  // reactions, or objects carrying one

  void UnlockConstraints();
  static void Reflect(engine::TypeBuilder<GroupConstraintsObject>& t);

 protected:
  void Start() override;
};

// Frees the chosen position axes of an enemy's rigid body.
class EnemyConstraintsUnlocker : public engine::Component {
 public:
  engine::Ref<engine::Object> enemy;  // an enemy, or an object carrying one
  bool x = false, y = false, z = false;

  void UnlockConstraints();
  static void Reflect(engine::TypeBuilder<EnemyConstraintsUnlocker>& t);

 protected:
  void Start() override;
};

}  // namespace ruvemoto
