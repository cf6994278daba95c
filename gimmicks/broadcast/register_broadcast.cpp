/*
 * Enters both broadcasters in the global type registry under their class names, so it has to run
 * before anything looks them up by those names.
 */
#include "gimmicks/broadcast/register_broadcast.h"

#include "engine/core/reflection.h"
#include "engine/core/type_builder.h"
#include "gimmicks/broadcast/collision_event_handlers_broadcast.h"
#include "gimmicks/broadcast/hand_event_handlers_broadcast.h"

void RegisterBroadcastTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<CollisionEventHandlersBroadcast>("CollisionEventHandlersBroadcast");
  r.RegisterComponent<HandEventHandlersBroadcast>("HandEventHandlersBroadcast");
}
