/*
 * Turns the phases of the level hand's punch into animator states played on chosen targets.
 * LateUpdate looks for the hand through level and player until one exists, then subscribes to its
 * three punch events. Each event leads to ProcessAnimationEvent, which starts one routine for
 * every entry of that phase, so their delays run side by side.
 */
#include "gimmicks/listeners/hand_listener.h"

#include "engine/anim/animator.h"
#include "engine/core/field_check.h"
#include "engine/core/type_builder.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "game/player/player.h"

void HandListener::AnimationEvent::Reflect(engine::TypeBuilder<AnimationEvent>& t) {
  t.Field("_state", &AnimationEvent::_state)
      .Field("_target", &AnimationEvent::_target)
      .Field("_stateName", &AnimationEvent::_stateName)
      .Field("_delay", &AnimationEvent::_delay);
}

void HandListener::Reflect(engine::TypeBuilder<HandListener>& t) {
  t.Field("_animationEvents", &HandListener::_animationEvents)
      .Method("OnStartPunch", &HandListener::OnStartPunch)
      .Method("OnExtendedPunch", &HandListener::OnExtendedPunch)
      .Method("OnCompletePunch", &HandListener::OnCompletePunch)
      .Check([](const HandListener& h, std::vector<engine::FieldProblem>& out) {
        // The index goes into the reported field name, so the third entry shows as
        // "_animationEvents[2]._target".
        for (std::size_t i = 0; i < h._animationEvents.size(); ++i)
          engine::RequireRef<engine::Animator>(h._animationEvents[i]._target,
                                               "_animationEvents[" + std::to_string(i) + "]._target", out,
                                               /*optional=*/true);
      });
}

engine::Routine HandListener::AnimationEvent::CoProcess() const {
  // A copy: the list may change while the routine waits.
  const engine::Ref<engine::Object> target = _target;
  const std::string stateName = _stateName;
  // No delay plays in the punch's own frame; a wait of nothing would still cost a frame.
  if (_delay > 0) co_yield engine::WaitForSeconds{_delay};
  // The animator is looked up after the wait, so a target destroyed meanwhile plays nothing.
  if (engine::Animator* animator = engine::As<engine::Animator>(target)) animator->Play(stateName);
}

void HandListener::Start() {
  broken_ = engine::ReportFieldProblems(*this);
  _level = engine::Ref<Level>(GetComponentInParent<Level>());
}

void HandListener::LateUpdate() {
  // `_hand` doubles as the mark of being subscribed: while it is set, no second set of listeners
  // is added.
  if (broken_ || _hand) return;
  Level* level = _level.get();
  Player* player = level ? level->player.get() : nullptr;
  Hand* hand = player ? player->hand.get() : nullptr;
  if (!hand) return;
  _hand = engine::Ref<Hand>(hand);
  const engine::Ref<HandListener> self(this);
  hand->onStartPunch.Add([self] {
    if (HandListener* l = self.get()) l->OnStartPunch();
  });
  hand->onExtendedPunch.Add([self] {
    if (HandListener* l = self.get()) l->OnExtendedPunch();
  });
  hand->onCompletePunch.Add([self] {
    if (HandListener* l = self.get()) l->OnCompletePunch();
  });
}

void HandListener::ProcessAnimationEvent(State state) {
  // The listeners stay on the hand while this object is inactive, so the check here is what keeps
  // a punch from starting routines then.
  if (broken_ || !gameObject().activeInHierarchy()) return;
  for (const AnimationEvent& e : _animationEvents)
    if (e._state == state) StartCoroutine(e.CoProcess());
}
