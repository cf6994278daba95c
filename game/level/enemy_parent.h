// EnemyParent: the object under which a level's counted enemies sit.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class Enemy;
class Level;

class EnemyParent : public engine::Component {
 public:
  std::vector<engine::Ref<Enemy>> enemies;
  engine::Ref<Level> level;
  engine::Ref<Enemy> lastKilled;  // the enemy of the latest counted kill

  // Takes every Enemy on this object and below, inactive ones too, in hierarchy order.
  void Init(Level& level);
  // An enemy that joins after Init (a demonstration's copy): initialised and counted.
  void Add(Enemy& enemy);
  // An enemy that no longer counts (a demonstration's template).
  void Forget(const Enemy& enemy);
  // An enemy has died: count the kill, then see whether all are dead.
  void Kill(Enemy& target);
  // An enemy was struck: the others turn to look at it.
  void EnemyHit(Enemy& target);
  // False until the first counted kill.
  bool IsAllKilled() const { return _isAllKilled; }

  static void Reflect(engine::TypeBuilder<EnemyParent>&) {}

 private:
  bool _isAllKilled = false;
};
