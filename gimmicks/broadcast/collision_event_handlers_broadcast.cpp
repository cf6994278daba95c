/*
 * Each contact callback of the engine calls the handler list of its kind and adds the resolved
 * target collider as the last argument. The target is looked up by Initialize, from Awake or
 * earlier at a listener's request, and then kept. Callbacks still reach the handlers when no
 * target was found; they then receive null.
 */
#include "gimmicks/broadcast/collision_event_handlers_broadcast.h"

#include "engine/core/field_check.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"

void CollisionEventHandlersBroadcast::Reflect(engine::TypeBuilder<CollisionEventHandlersBroadcast>& t) {
  t.Field("_collider", &CollisionEventHandlersBroadcast::_collider)
      .Check([](const CollisionEventHandlersBroadcast& b, std::vector<engine::FieldProblem>& out) {
        // A reference that is set must lead to a collider; the object's own collider is accepted
        // only when the field is empty.
        if (b._collider)
          engine::RequireRef<engine::Collider>(b._collider, "_collider", out);
        else if (!b.gameObject().GetComponent<engine::Collider>())
          out.push_back({"_collider", "is not set and the object has no collider"});
      });
}

engine::Collider* CollisionEventHandlersBroadcast::TargetCollider() const { return target_.get(); }

void CollisionEventHandlersBroadcast::Initialize() {
  // Once a target is found, further calls do nothing, so listeners and Awake may call this in
  // either order.
  if (target_) return;
  engine::Collider* c = _collider ? engine::As<engine::Collider>(_collider) : GetComponent<engine::Collider>();
  // Contacts are still raised without a collider to hand on; the problem is told once.
  if (!c && !reported_) reported_ = engine::ReportFieldProblems(*this);
  // If nothing was found, target_ stays empty and the next call searches again.
  target_ = engine::Ref<engine::Collider>(c);
}

void CollisionEventHandlersBroadcast::Awake() { Initialize(); }

void CollisionEventHandlersBroadcast::OnCollisionEnter(const engine::Collision& collision) {
  collisionEnter_.Invoke(collision, TargetCollider());
}
void CollisionEventHandlersBroadcast::OnCollisionExit(const engine::Collision& collision) {
  collisionExit_.Invoke(collision, TargetCollider());
}
void CollisionEventHandlersBroadcast::OnTriggerEnter(engine::Collider* other) {
  triggerEnter_.Invoke(other, TargetCollider());
}
void CollisionEventHandlersBroadcast::OnTriggerStay(engine::Collider* other) {
  triggerStay_.Invoke(other, TargetCollider());
}
void CollisionEventHandlersBroadcast::OnTriggerExit(engine::Collider* other) {
  triggerExit_.Invoke(other, TargetCollider());
}
