/*
 * Poses a toy arm from the punch's extension. Start subscribes OnUpdatePunch to the hand's event
 * and OnDestroy removes it, since the listener captures a bare this.
 */
#include "game/effects/toy_hand.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

void ToyHand::Reflect(engine::TypeBuilder<ToyHand>& t) {
  t.Field("hand", &ToyHand::hand)
      .Field("animator", &ToyHand::animator)
      .Field("scalingTransform", &ToyHand::scalingTransform)
      .Field("reach", &ToyHand::reach);
}

void ToyHand::Start() {
  // Taken before subscribing, so that no update can scale from the placeholder value.
  if (engine::Transform* s = scalingTransform.get()) defaultScale = s->localScale();
  if (HandPunchEvents* h = hand.get()) listener_ = h->onUpdatePunch.Add([this](float d) { OnUpdatePunch(d); });
  // At speed 0 the animation does not advance by itself; its time comes from Play alone.
  if (engine::Animator* a = animator.get()) a->setSpeed(0);
}

void ToyHand::OnDestroy() {
  if (HandPunchEvents* h = hand.get()) h->onUpdatePunch.Remove(listener_);
}

void ToyHand::OnUpdatePunch(float d) {
  // With reach 2, an extension of 1 shows the animation at 0.5; an extension of 3 shows its end
  // and stretches z by 1.5.
  const float ratio = reach == 0 ? 0 : d / reach;
  const float t = ratio < 0 ? 0 : std::min(ratio, 1.0f);
  if (engine::Animator* a = animator.get()) {
    const std::string state = a->GetCurrentAnimatorStateInfo(0).name;
    if (!state.empty()) a->Play(state, 0, t);
  }
  if (engine::Transform* s = scalingTransform.get()) {
    // Starting from the default scale each time keeps stretches from piling up and undoes them
    // when the arm draws back.
    engine::Vector3 scale = defaultScale;
    // A zero reach would stretch without bound; it is refused like the animation's ratio.
    if (reach > 0 && d > reach) scale.z *= ratio;
    s->setLocalScale(scale);
  }
}
