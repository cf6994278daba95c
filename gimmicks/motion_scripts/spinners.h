// Looping turns of the motion scripts: a clock hand, a ring of a stack, a flying saucer's lower
// body and a big head's talking mouth, each a tween that plays for ever.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/tween/tween.h"

// Turns `longHand`'s body from its local angles to `_rotation` (beyond 360° allowed) over
// `_duration`, restarting for ever. Kill stops the hand where it is and removes the component.
class bs_2_clock : public engine::Component {
 public:
  engine::Ref<engine::Object> longHand;  // a Rigidbody
  engine::Vector3 _rotation{0, 0, 0};
  float _duration = 1;
  engine::Ease _ease = engine::Ease::Linear;
  engine::Tween tween;

  void Kill();
  static void Reflect(engine::TypeBuilder<bs_2_clock>& t);

 protected:
  void Start() override;
};

// The same turn of its own object (its body when it has one) after `delay`, on the physics step.
class Ring : public engine::Component {
 public:
  engine::Vector3 _rotation{0, 0, 0};
  float _duration = 1;
  float delay = 0;
  engine::Ease _ease = engine::Ease::Linear;
  std::vector<engine::Ref<engine::GameObject>> ringChildren;  // kept for content; nothing reads it
  engine::Tween tween;

  void Kill();
  static void Reflect(engine::TypeBuilder<Ring>& t);

 protected:
  void Start() override;
};

// On a ring's piece: anything entering its trigger is greeted in the log.
class RingChild : public engine::Component, public engine::TriggerListener {
 public:
  static void Reflect(engine::TypeBuilder<RingChild>& t);

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
};

// Spins `lowerBody` one turn about its local y every `rotateSpeed` seconds, for ever.
class UFO : public engine::Component {
 public:
  engine::Ref<engine::GameObject> lowerBody;
  float rotateSpeed = 1;  // seconds a turn

  static void Reflect(engine::TypeBuilder<UFO>& t);

 protected:
  void Start() override;
};

// A talking mouth: both jaw bones turn to their local target angles over `animationDuration` and
// back, for ever.
class BigHead : public engine::Component {
 public:
  engine::Ref<engine::GameObject> mouthUpBone;
  engine::Ref<engine::GameObject> mouthDownBone;
  engine::Vector3 mouthUpBoneAnimationLocalPosition{0, 0, 0};    // Euler degrees, despite the name
  engine::Vector3 mouthDownBoneAnimationLocalPosition{0, 0, 0};  // Euler degrees
  float animationDuration = 1;
  engine::Ease mouthAnimationEase = engine::Ease::Linear;
  float eyeMoveZ = 0.1f;  // kept for content; nothing reads it
  bool isMoveEye = true;  // kept for content; nothing reads it

  static void Reflect(engine::TypeBuilder<BigHead>& t);

 protected:
  void Start() override;
};
