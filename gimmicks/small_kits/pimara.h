// The Pimara kit: props fastened to a humanoid's head or hand bone, a carousel that carries
// objects round a centre, and a shake of an object's position that never stops.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"

namespace Pimara {

// At start makes `objectToAttach` a child of the head bone of `humanoidModel`'s animator, at
// `positionOffset` and turned by `rotationOffset` (Euler degrees).
class AttachToHead : public engine::Component {
 public:
  engine::Ref<engine::GameObject> humanoidModel;
  engine::Ref<engine::GameObject> objectToAttach;
  engine::Vector3 positionOffset{0, 0, 0};
  engine::Vector3 rotationOffset{0, 0, 0};

  static void Reflect(engine::TypeBuilder<AttachToHead>& t);

 protected:
  void Start() override;
  // The bone to hold the prop, or null.
  virtual engine::Transform* Bone() const;
  virtual const char* MissingBoneMessage() const;
};

// As AttachToHead, on the left hand bone, or the right one when `attachToLeftHand` is off.
class AttachToHand : public AttachToHead {
 public:
  bool attachToLeftHand = true;

  static void Reflect(engine::TypeBuilder<AttachToHand>& t);

 protected:
  engine::Transform* Bone() const override;
  const char* MissingBoneMessage() const override;
};

// Sets `objects` evenly round `centerPoint` at `radius` (keeping their heights above it) and turns
// them about it, `speed` degrees a second about the world up axis. A killed enemy is let go.
class CarouselMovement : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> objects;
  engine::Ref<engine::GameObject> centerPoint;
  float radius = 5;
  float speed = 1;
  float angleOffset = 0;

  static void Reflect(engine::TypeBuilder<CarouselMovement>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

// Shakes `target`'s position for ever, each shake of `duration` fading out; `fadeOut` also snaps
// the shaken position to whole units. Stopping the shake with completion puts the target back.
class ShakePosition : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  float duration = 0.1f;
  engine::Vector3 strength{0, 0, 0};
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = false;

  engine::Tween shake;  // the running shake
  static void Reflect(engine::TypeBuilder<ShakePosition>& t);

 protected:
  void Start() override;

 private:
  engine::Vector3 rest_{0, 0, 0};
};

}  // namespace Pimara
