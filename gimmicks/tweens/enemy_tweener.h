// EnemyTweener: starts a TweenSetter when the level starts and stops it, with every tween of its
// object, once the enemy on its object dies.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class Enemy;

class EnemyTweener : public engine::Component {
 public:
  engine::Ref<engine::Object> tween;  // a TweenSetter, or an object carrying one; may be empty
  bool isNotSetOnAwake = false;       // leave starting it to someone else (a PathMover)
  bool isUnsetTween = false;          // already stopped

  const engine::Ref<Enemy>& enemy() const { return _enemy; }

  static void Reflect(engine::TypeBuilder<EnemyTweener>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<Enemy> _enemy;
  bool broken_ = false;
};
