// RigidbodyEvent: relays its object's physics callbacks to callbacks set in code (the hand hooks
// one onto its fist body).
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/physics/collision.h"

class RigidbodyEvent : public engine::Component, public engine::CollisionListener, public engine::TriggerListener {
 public:
  std::function<void(engine::Collider* other)> onTriggerEnter;
  std::function<void(const engine::Collision& collision)> onCollisionEnter;
  std::function<void(const engine::Collision& collision)> onCollisionStay;  // every step of a contact

 protected:
  void OnTriggerEnter(engine::Collider* other) override {
    if (onTriggerEnter) onTriggerEnter(other);
  }
  void OnCollisionEnter(const engine::Collision& collision) override {
    if (onCollisionEnter) onCollisionEnter(collision);
  }
  void OnCollisionStay(const engine::Collision& collision) override {
    if (onCollisionStay) onCollisionStay(collision);
  }
};
