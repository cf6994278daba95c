// The Qen kit: kills by trigger, a treasure chest that opens when struck, a swallowing animation
// and a relay for animation-driven events.
#pragma once

#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"  // the enemy header reads its level

namespace Qen {

// OnAnimtionEvent raises `_onAnimtionEvent`: a point where a timed animation hands over to the
// level's wiring.
class AnimtionEvent : public engine::Component {
 public:
  engine::PersistentEvent _onAnimtionEvent;

  void OnAnimtionEvent() { _onAnimtionEvent.Invoke(); }
  static void Reflect(engine::TypeBuilder<AnimtionEvent>& t);
};

// OnTrigger swallows the object: it moves 1 m along world z and shrinks to nothing over
// `_duration` while spinning about its own z axis twice a second, for ever.
class EatByTRex : public engine::Component {
 public:
  float _duration = 1;

  void OnTrigger();
  static void Reflect(engine::TypeBuilder<EatByTRex>& t);
};

// A chest whose lid flies open on OnHit and whose content rises out of it, spinning. The content
// is hidden and sunk to local y 0 at start.
class HitableChest : public engine::Component {
 public:
  static constexpr float kOpenSeconds = 0.5f;
  static constexpr float kColliderPause = 0.2f;

  engine::Ref<engine::GameObject> chestLid;
  engine::Ref<engine::GameObject> chestContent;
  float _originContentY = 0;

  void OnHit();
  static void Reflect(engine::TypeBuilder<HitableChest>& t);

 protected:
  void Start() override;

 private:
  bool ready_ = false;
};

// Kills every enemy whose body enters its trigger, raising `_beforeKill` first. With
// `_includeKilled` a dead body entering is struck again, at most once every `_hitCoolDown`.
class KillOnTrigger : public engine::Component, public engine::TriggerListener {
 public:
  Enemy::KillType _killType = Enemy::KillType::Punch;
  engine::Vector3 _forceDir{0, 0, 0};
  float _force = 10;
  engine::PersistentEvent _beforeKill;
  bool _includeKilled = false;
  float _hitCoolDown = 0.2f;
  float _timer = 0;

  static void Reflect(engine::TypeBuilder<KillOnTrigger>& t);

 protected:
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  void Strike(Enemy& enemy, const engine::Collider& other);
};

}  // namespace Qen
