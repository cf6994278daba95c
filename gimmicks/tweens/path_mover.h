// PathMover: releases path followers one after another, `delayTime` apart, each on the next of
// its paths in turn, all lapping in `moveDuration`. Until its release a follower is inactive,
// waiting on the first waypoint of the first path.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

class PathFollowTween;

class PathMover : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> pathParents;  // the descendants of each are a path's waypoints
  std::vector<engine::Ref<engine::Object>> targets;          // PathFollowTweens, released in list order
  float delayTime = 1;                                       // seconds between two releases
  float moveDuration = 5;                                    // lap time of every follower
  std::vector<std::vector<engine::Vector3>> pathes;          // built at creation
  float delayAmount = 0;
  int pathIndex = 0;  // the path the next follower gets

  // Waits `delay` seconds, then sends the follower off on the next path.
  engine::Routine DelayDeparture(engine::Ref<PathFollowTween> target, float delay);

  static void Reflect(engine::TypeBuilder<PathMover>& t);

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool broken_ = false;
};
