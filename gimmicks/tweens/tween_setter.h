// The setter branch of the tween kit: a TweenSetter is started and stopped from outside, by an
// EnemyTweener on an enemy (stopped by its death) or, for path followers, by a PathMover.
//
//   PathFollowTween  laps a closed smooth path for ever, facing along it, on the physics step
//   WingFlyingTween  bobs up and down for ever; stopping it puffs its feathers
//   SlowDownTween    holds a body kinematic and lifts it once; stopping it puffs its feathers
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"

class TweenSetter : public engine::Component {
 public:
  virtual void SetTween() {}
  virtual void UnSetTween() {}

  static void Reflect(engine::TypeBuilder<TweenSetter>& t);
};

class PathFollowTween : public TweenSetter {
 public:
  std::vector<engine::Ref<engine::GameObject>> _pathes;  // optional waypoints, read at creation
  engine::Vector3 lookAtVector{0, 0, 1};                 // the local axis kept facing along the path
  std::vector<engine::Vector3> pathes;                   // the waypoint positions followed
  float moveSpeed = 1;                                   // seconds for one lap

  void SetTween() override;
  void UnSetTween() override;

  static void Reflect(engine::TypeBuilder<PathFollowTween>& t);

 protected:
  void Awake() override;
};

// The bobbing flyer and the lifted body share their settings; not placed on its own.
class WingTween : public TweenSetter {
 public:
  float moveYAmount = 1;    // world units up
  float moveDuration = 1;   // seconds
  engine::Ref<engine::Object> feathers;  // optional particle system, played on stopping
  engine::Ease ease = engine::Ease::InOutSine;

  void SetTween() override = 0;
  void UnSetTween() override;

  static void Reflect(engine::TypeBuilder<WingTween>& t);

 protected:
  void Awake() override;
  bool broken_ = false;
};

class WingFlyingTween : public WingTween {
 public:
  void SetTween() override;
  static void Reflect(engine::TypeBuilder<WingFlyingTween>& t);
};

class SlowDownTween : public WingTween {
 public:
  engine::Ref<engine::Object> _rigidbody;  // the rigid body held kinematic while it rises

  void SetTween() override;
  static void Reflect(engine::TypeBuilder<SlowDownTween>& t);
};
