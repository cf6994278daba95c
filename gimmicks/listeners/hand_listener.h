// HandListener: plays animator states when the level's hand starts a punch, reaches full
// extension or is back at rest, each entry after its own delay (a lever that jerks on every punch,
// a crowd that flinches).
//
// It subscribes on the first frame the level's player has a hand and stays subscribed; a listener
// destroyed before the hand is simply no longer called.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"

class Hand;
class Level;

class HandListener : public engine::Component {
 public:
  enum class State : std::int32_t { StartPunch = 0, ExtendedPunch = 1, CompletePunch = 2 };

  struct AnimationEvent {
    State _state = State::StartPunch;
    engine::Ref<engine::Object> _target;  // an animator, or an object carrying one; may be empty
    std::string _stateName;
    float _delay = 0;  // seconds of game time after the punch phase

    // Waits the delay, then plays the state on the target (plain play, no cross-fade).
    engine::Routine CoProcess() const;

    static void Reflect(engine::TypeBuilder<AnimationEvent>& t);
  };

  std::vector<AnimationEvent> _animationEvents;

  // Found at start and on subscription; not saved.
  const engine::Ref<Level>& level() const { return _level; }
  const engine::Ref<Hand>& hand() const { return _hand; }

  void OnStartPunch() { ProcessAnimationEvent(State::StartPunch); }
  void OnExtendedPunch() { ProcessAnimationEvent(State::ExtendedPunch); }
  void OnCompletePunch() { ProcessAnimationEvent(State::CompletePunch); }
  // Starts every entry of this phase as its own routine, in list order.
  void ProcessAnimationEvent(State state);

  static void Reflect(engine::TypeBuilder<HandListener>& t);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Ref<Level> _level;
  engine::Ref<Hand> _hand;
  bool broken_ = false;
};
