/*
 * Registers the two listener components together with the enum and the records their fields are
 * made of.
 */
#include "gimmicks/listeners/register_listeners.h"

#include "engine/core/reflection.h"
#include "engine/core/type_builder.h"
#include "gimmicks/listeners/dead_listener.h"
#include "gimmicks/listeners/hand_listener.h"

void RegisterListenersTypes() {
  auto& r = engine::TypeRegistry::Global();
  // The nested types come before the component whose list uses them. The strings name the enum's
  // values for the registry, so a new punch phase needs an entry here as well.
  r.RegisterEnum<HandListener::State>("HandListener.State", {{"StartPunch", HandListener::State::StartPunch},
                                                             {"ExtendedPunch", HandListener::State::ExtendedPunch},
                                                             {"CompletePunch", HandListener::State::CompletePunch}});
  r.RegisterRecord<HandListener::AnimationEvent>("HandListener.AnimationEvent");
  r.RegisterComponent<HandListener>("HandListener");
  r.RegisterRecord<DeadListener::MoveSetting>("DeadListener.MoveSetting");
  r.RegisterComponent<DeadListener>("DeadListener");
}
