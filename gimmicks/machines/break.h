// A prop that shatters when the player's fist (anything tagged "Player") runs into it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/collision.h"

// On a solid contact with an object tagged "Player": shatters into fragments from the scene's
// fracture pool. Other contacts (the ground, a falling enemy, fragments) leave it whole. It needs a
// collider and, for a kinematic fist to touch it, a rigid body.
class Break : public engine::Component, public engine::CollisionListener {
 public:
  static constexpr const char* kPlayerTag = "Player";

  static void Reflect(engine::TypeBuilder<Break>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};
