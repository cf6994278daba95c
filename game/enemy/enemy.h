// Enemy: a ragdoll figure that dies by a punch, a hard hit or an explosion.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class Level;
class EnemyParent;

class Enemy : public engine::Component {
 public:
  bool killed = false;

  virtual void Init(Level& level, EnemyParent& parent);
  // Turns to look at the target until told otherwise.
  virtual void ForceLookAt(engine::Transform& target);

  engine::Ref<engine::Transform> forcedLookTarget;
  engine::Ref<Level> level;
  engine::Ref<EnemyParent> parent;

  static void Reflect(engine::TypeBuilder<Enemy>&) {}
};
