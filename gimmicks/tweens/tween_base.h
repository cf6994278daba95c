// The template branch of the tween kit: TweenBase and its four plays of the component's own
// object, which a designer drops on an object, fills in and optionally chains in a TweensHandler
// or CupTweensHandler.
//
//   SimpleMove             the world position, to an offset (isUseDefaultValue) or an absolute point
//   SimpleRotate           the local Euler angles the shortest way, likewise
//   SimpleShake            the position shaken for a while; never reports finished
//   SimplePathFollowTween  through the world positions of pathParent's descendants
//
// Every play is one engine tween targeting this object's transform, so a handler stops them all by
// killing the tweens of its object.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_types.h"

class TweenBase : public engine::Component {
 public:
  bool isUseDefaultValue = true;  // targetVector is an offset from the current value
  engine::Vector3 targetVector{0, 0, 0};
  float behaveDuration = 1;  // one play, seconds
  float delayDuration = 0;
  bool isUseOnStart = false;  // play StartTween once when the level starts
  engine::Ease _ease = engine::Ease::Linear;
  int loopAmount = 1;  // plays; -1 for ever
  engine::LoopType _loopType = engine::LoopType::Restart;
  engine::UpdateType _updateType = engine::UpdateType::Normal;  // read by the path follower only

  bool isBehaviorFinished() const { return _isBehaviorFinished; }

  virtual void StartTween() = 0;
  virtual void ReverseTween() = 0;
  // What the component does when its handler stops.
  virtual void KillTweenBehavior() = 0;

  static void Reflect(engine::TypeBuilder<TweenBase>& t);

 protected:
  void Start() override;
  // The shared settings on a new play; `finishes` sets the flag on completion.
  engine::Tween Configure(engine::Tween tween, int loops, engine::LoopType loopType, bool finishes);

  bool _isBehaviorFinished = false;
};

class SimpleMove : public TweenBase {
 public:
  void StartTween() override;
  void ReverseTween() override;
  void KillTweenBehavior() override;
  static void Reflect(engine::TypeBuilder<SimpleMove>& t);
};

class SimpleRotate : public TweenBase {
 public:
  void StartTween() override;
  void ReverseTween() override;
  void KillTweenBehavior() override;
  static void Reflect(engine::TypeBuilder<SimpleRotate>& t);
};

class SimpleShake : public TweenBase {
 public:
  float strength = 0.2f;  // shake distance on every axis
  int vibrato = 10;
  float randomness = 90;  // degrees
  bool isFade = true;     // dies out towards the end

  void StartTween() override;
  void ReverseTween() override {}
  void KillTweenBehavior() override {}
  static void Reflect(engine::TypeBuilder<SimpleShake>& t);
};

class SimplePathFollowTween : public TweenBase {
 public:
  engine::Ref<engine::GameObject> pathParent;  // its descendants, in hierarchy order, are the waypoints
  engine::PathType _pathType = engine::PathType::Linear;
  bool isSetLookAt = true;
  float lookAtForwardTime = 0.01f;  // look-ahead, a fraction of the path
  engine::Vector3 lookAtTargetAxis{0, 0, 1};  // the local axis kept facing along the path
  std::vector<engine::Vector3> _pathes;       // built at creation

  void StartTween() override;
  void ReverseTween() override {}
  void KillTweenBehavior() override {}
  static void Reflect(engine::TypeBuilder<SimplePathFollowTween>& t);

 protected:
  void Awake() override;
};

// World positions of every descendant of `parent` in hierarchy order, the parent excluded.
std::vector<engine::Vector3> WaypointsUnder(const engine::GameObject& parent);
