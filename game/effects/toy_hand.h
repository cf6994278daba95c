// ToyHand: a toy hand's arm is an animation scrubbed by the punch's extension, stretched along z
// once the extension passes its reach.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "game/effects/hand_punch_events.h"

namespace engine {
class Animator;
}

class ToyHand : public engine::Component {
 public:
  engine::Ref<HandPunchEvents> hand;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> scalingTransform;
  float reach = 1;  // world units, > 0: the extension at which the animation ends
  engine::Vector3 defaultScale{1, 1, 1};  // taken at start

  // Animation at min(d / reach, 1) of the current state (0 for a negative d); beyond the reach the
  // scaling transform's z scale grows with d / reach.
  void OnUpdatePunch(float d);

  static void Reflect(engine::TypeBuilder<ToyHand>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::ListenerId listener_ = 0;
};
