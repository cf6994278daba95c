// CollisionEventHandlersBroadcast: tells any number of registered components about the contacts
// of the collider on its own object, with the collider that was touched, so a pane of glass or a
// trigger volume needs no contact script of its own.
//
// The engine's contacts of this object choose what is raised; `_collider` names only the collider
// handed to every handler (this object's own collider when left empty). Solid contacts pass the
// collision record, trigger overlaps the other collider. Collision-stay is kept for registration
// and never raised.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/collision.h"
#include "gimmicks/broadcast/handler_list.h"

namespace engine {
class Collider;
}

class CollisionEventHandlersBroadcast : public engine::Component,
                                        public engine::CollisionListener,
                                        public engine::TriggerListener {
 public:
  using CollisionHandler = gimmicks::Handler<const engine::Collision&, engine::Collider*>;
  using TriggerHandler = gimmicks::Handler<engine::Collider*, engine::Collider*>;

  // A collider, or an object carrying one; empty takes this object's own collider.
  engine::Ref<engine::Object> _collider;

  void AddCollisionEnterHandler(CollisionHandler h) { collisionEnter_.Add(std::move(h)); }
  void RemoveCollisionEnterHandler(const CollisionHandler& h) { collisionEnter_.Remove(h); }
  void AddCollisionStayHandler(CollisionHandler h) { collisionStay_.Add(std::move(h)); }
  void RemoveCollisionStayHandler(const CollisionHandler& h) { collisionStay_.Remove(h); }
  void AddCollisionExitHandler(CollisionHandler h) { collisionExit_.Add(std::move(h)); }
  void RemoveCollisionExitHandler(const CollisionHandler& h) { collisionExit_.Remove(h); }
  void AddTriggerEnterHandler(TriggerHandler h) { triggerEnter_.Add(std::move(h)); }
  void RemoveTriggerEnterHandler(const TriggerHandler& h) { triggerEnter_.Remove(h); }
  void AddTriggerStayHandler(TriggerHandler h) { triggerStay_.Add(std::move(h)); }
  void RemoveTriggerStayHandler(const TriggerHandler& h) { triggerStay_.Remove(h); }
  void AddTriggerExitHandler(TriggerHandler h) { triggerExit_.Add(std::move(h)); }
  void RemoveTriggerExitHandler(const TriggerHandler& h) { triggerExit_.Remove(h); }

  // The collider handed to handlers; null until resolved or when there is none.
  engine::Collider* TargetCollider() const;
  // Resolves the target collider until it is found; a listener made before this object woke calls
  // it first.
  void Initialize();

  static void Reflect(engine::TypeBuilder<CollisionEventHandlersBroadcast>& t);

 protected:
  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  gimmicks::HandlerList<const engine::Collision&, engine::Collider*> collisionEnter_, collisionStay_, collisionExit_;
  gimmicks::HandlerList<engine::Collider*, engine::Collider*> triggerEnter_, triggerStay_, triggerExit_;
  engine::Ref<engine::Collider> target_;
  bool reported_ = false;
};
