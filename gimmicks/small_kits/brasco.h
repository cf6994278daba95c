// The brasco kit: a bridge that fills up with the bricks thrown at it, and a hole that grows a
// little with every body that drops into it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/collision.h"

namespace brasco {

// A thrown brick. Its renderer shows once it reaches the bridge; `enabled` marks a brick the
// bridge has already counted.
class bs_63_bricks : public engine::Component {
 public:
  engine::Ref<engine::Object> renderer;  // taken from its own object at start
  bool isEnabled = false;                // serialised as "enabled"

  bool Enabled() const { return isEnabled; }
  void EnabledRenderer();
  void SetEnabledBrick() { isEnabled = true; }
  static void Reflect(engine::TypeBuilder<bs_63_bricks>& t);

 protected:
  void Start() override;
};

// Each brick that reaches the bridge takes the place of one placeholder: a brick in its trigger
// hides the next from the front, a brick landing on it the next from the back (each brick once).
// DisenabledBricks drops every child of `bricksParent`.
class bs_63_bridge : public engine::Component, public engine::CollisionListener, public engine::TriggerListener {
 public:
  std::vector<engine::Ref<engine::GameObject>> myBricks;
  engine::Ref<engine::GameObject> bricksParent;
  int index = 0;

  void DisenabledBricks();
  static void Reflect(engine::TypeBuilder<bs_63_bridge>& t);

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Every body that enters its trigger grows `hole` by a tenth (over 0.1 s), until its x scale has
// reached kLargest.
class bs_65_hole : public engine::Component, public engine::TriggerListener {
 public:
  static constexpr float kLargest = 4.3f;
  engine::Ref<engine::GameObject> hole;

  static void Reflect(engine::TypeBuilder<bs_65_hole>& t);

 protected:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace brasco
