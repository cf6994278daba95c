/*
 * Subscribes to one broadcaster's trigger-enter list on waking, drops colliders whose object is
 * not on the hand's layer, and passes the rest to its own list with both arguments unchanged.
 */
#include "gimmicks/broadcast/hand_event_handlers_broadcast.h"

#include "engine/core/field_check.h"
#include "engine/core/layers.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"

void HandEventHandlersBroadcast::Reflect(engine::TypeBuilder<HandEventHandlersBroadcast>& t) {
  t.Field("_collisionEventHandlersBroadcast", &HandEventHandlersBroadcast::_collisionEventHandlersBroadcast)
      .Check([](const HandEventHandlersBroadcast& h, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<CollisionEventHandlersBroadcast>(h._collisionEventHandlersBroadcast,
                                                            "_collisionEventHandlersBroadcast", out);
      });
}

void HandEventHandlersBroadcast::Awake() {
  // On a field problem nothing is registered and broadcast_ stays empty, so OnDestroy has nothing
  // to undo.
  if (engine::ReportFieldProblems(*this)) return;
  CollisionEventHandlersBroadcast* b = engine::As<CollisionEventHandlersBroadcast>(_collisionEventHandlersBroadcast);
  // The broadcaster may not have woken yet, so its target is resolved before the first overlap can
  // arrive.
  b->Initialize();
  b->AddTriggerEnterHandler({*this, &HandEventHandlersBroadcast::TriggerEnterHandler});
  broadcast_ = engine::Ref<CollisionEventHandlersBroadcast>(b);
}

// The broadcaster may be destroyed first, hence the null check. The new handler equals the
// registered one because receiver and operation match.
void HandEventHandlersBroadcast::OnDestroy() {
  if (CollisionEventHandlersBroadcast* b = broadcast_.get())
    b->RemoveTriggerEnterHandler({*this, &HandEventHandlersBroadcast::TriggerEnterHandler});
}

void HandEventHandlersBroadcast::TriggerEnterHandler(engine::Collider* other, engine::Collider* self) {
  if (!other || other->gameObject().layer() != engine::LayerMask::NameToLayer("Player")) return;
  handTriggerEnter_.Invoke(other, self);
}
