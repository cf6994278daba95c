// Level: the root component of one level's template. It ties the level's player, enemies and
// completion rule together, holds the flags that end it, counts kills and offers hit stops.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "game/level/complete_rule.h"
#include "game/level/enemy_parent.h"

namespace engine {
class PostProcessVolume;
}

class DemoLevel;
class Main;
class Player;
class EffectManager;

class Level : public engine::Component {
 public:
  engine::Ref<Player> player;
  engine::Ref<EnemyParent> enemyParent;
  engine::Ref<engine::PostProcessVolume> volume;  // the level's screen-effect volume
  engine::Ref<CompleteRule> completeRule;
  // The resource path the level was loaded from ("" for a level built in place), for messages.
  std::string resourcePath;

  // The game's effect pool, taken from Main at Init.
  const engine::Ref<EffectManager>& Effect() const { return effect_; }
  // The demo recorder on the level's own object, found at Init; null when there is none.
  DemoLevel* demoLevel() const;
  bool Completed() const { return completed_; }
  bool Dead() const { return dead_; }
  bool Retry() const { return retry_; }
  void SetRetry(bool value) { retry_ = value; }

  // Raised after each counted kill.
  engine::Event<> OnIncrementKillCount;

  void Init(Main& main);
  // Stepped once per frame by the game flow; ends on the step after a result appears.
  engine::Routine CoLevel();
  void Complete() { completed_ = true; }
  void Death() { dead_ = true; }
  void IncrementKillCount();
  // Time scale 0.1 for `time` seconds of real time. Overlapping stops are not merged: the first to
  // end restores the scale.
  void HitStop(float time);
  void SetVolume(bool active);

  static void Reflect(engine::TypeBuilder<Level>& t);

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  engine::Routine CoHitStop(float time);

  engine::Ref<EffectManager> effect_;
  engine::Ref<DemoLevel> demoLevel_;
  bool completed_ = false;
  bool dead_ = false;
  bool retry_ = false;
};
