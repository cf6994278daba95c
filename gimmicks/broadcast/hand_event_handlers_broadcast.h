// HandEventHandlersBroadcast: passes on only the trigger overlaps that the punching hand makes
// with a CollisionEventHandlersBroadcast's collider (objects on the "Player" layer). The
// hand-collision list is kept for registration and never raised.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "gimmicks/broadcast/collision_event_handlers_broadcast.h"

class HandEventHandlersBroadcast : public engine::Component {
 public:
  using CollisionHandler = CollisionEventHandlersBroadcast::CollisionHandler;
  using TriggerHandler = CollisionEventHandlersBroadcast::TriggerHandler;

  // The broadcaster whose trigger overlaps are filtered (a CollisionEventHandlersBroadcast).
  engine::Ref<engine::Object> _collisionEventHandlersBroadcast;

  void AddHandCollisionEnterHandler(CollisionHandler h) { handCollisionEnter_.Add(std::move(h)); }
  void RemoveHandCollisionEnterHandler(const CollisionHandler& h) { handCollisionEnter_.Remove(h); }
  void AddHandTriggerEnterHandler(TriggerHandler h) { handTriggerEnter_.Add(std::move(h)); }
  void RemoveHandTriggerEnterHandler(const TriggerHandler& h) { handTriggerEnter_.Remove(h); }

  // The filter registered with the broadcaster: `other` entered the target collider `self`.
  void TriggerEnterHandler(engine::Collider* other, engine::Collider* self);

  static void Reflect(engine::TypeBuilder<HandEventHandlersBroadcast>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  gimmicks::HandlerList<const engine::Collision&, engine::Collider*> handCollisionEnter_;
  gimmicks::HandlerList<engine::Collider*, engine::Collider*> handTriggerEnter_;
  engine::Ref<CollisionEventHandlersBroadcast> broadcast_;  // the one registered with
};
