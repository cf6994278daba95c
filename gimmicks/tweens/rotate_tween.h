// Two one-shot plays of the level start: RotateTween turns its object once (a gate swinging open),
// TweenTest bobs it diagonally for ever.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

class RotateTween : public engine::Component {
 public:
  float openDuration = 1;                     // seconds
  float rotateAmount = 90;                    // degrees
  engine::Vector3 targetAxisVector{0, 1, 0};  // scaled by rotateAmount into Euler angles
  bool isKeepDefaultRotation = true;          // add the object's own local angles
  float delayTime = 0;                        // seconds

  static void Reflect(engine::TypeBuilder<RotateTween>& t);

 protected:
  void Start() override;
};

class TweenTest : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<TweenTest>&) {}

 protected:
  void Start() override;
};
