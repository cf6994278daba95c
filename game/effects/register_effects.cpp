/*
 * Enters the component types of the effects, markers and movers in the global type registry, each
 * under a string equal to its class name.
 */
#include "game/effects/register_effects.h"

#include "engine/core/type_builder.h"
#include "game/effects/effect_manager.h"
#include "game/effects/explosion.h"
#include "game/effects/markers.h"
#include "game/effects/object_hit_effect.h"
#include "game/effects/rigidbody_event.h"
#include "game/effects/simple_movers.h"
#include "game/effects/toy_hand.h"

void RegisterEffectTypes() {
  auto& r = engine::TypeRegistry::Global();
  // The string is separate from the type argument: renaming a class does not change its registered
  // name. HandPunchEvents has no entry here; it serves as a base class for the hand.
  r.RegisterComponent<EffectManager>("EffectManager");
  r.RegisterComponent<ObjectHitEffect>("ObjectHitEffect");
  r.RegisterComponent<Explosion>("Explosion");
  r.RegisterComponent<Explosive>("Explosive");
  r.RegisterComponent<Gimic>("Gimic");
  r.RegisterComponent<Breakable>("Breakable");
  r.RegisterComponent<DeathTrigger>("DeathTrigger");
  r.RegisterComponent<DebugKit>("DebugKit");
  r.RegisterComponent<DebugResources>("DebugResources");
  r.RegisterComponent<RigidbodyEvent>("RigidbodyEvent");
  r.RegisterComponent<ToyHand>("ToyHand");
  r.RegisterComponent<SimpleMoveLoop>("SimpleMoveLoop");
  r.RegisterComponent<SimpleRotation>("SimpleRotation");
  r.RegisterComponent<HydeEditor>("HydeEditor");
  r.RegisterComponent<HydeRender>("HydeRender");
}
