// A scene for the chain-reaction kit: the fixed clock (frames and physics steps of 0.02 s), tweens,
// physics without gravity, and enemies built in code as small figures.
#pragma once

#include <string>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_manager.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/level/level.h"
#include "gimmicks/reactions/register_reactions.h"
#include "tests/gimmicks/kit_scene.h"

namespace reactions_test {

using kit_test::ExpectVectorNear;

struct ReactionScene : kit_test::KitScene {
  ReactionScene() {
    RegisterReactionsTypes();
    world.setGravity({0, 0, 0});
  }

  // Frames until `done` holds, at most `limit`; the game time then.
  template <class F>
  float RunUntil(F done, int limit = 500) {
    for (int i = 0; i < limit && !done(); ++i) scene.Frame();
    return scene.time().time();
  }

  // A standing enemy: a body capsule on the enemy-collider layer and one ragdoll part at chest
  // height. A body hit does not kill it unless told otherwise.
  Enemy& MakeEnemy(const std::string& name, engine::Vector3 at, engine::Transform* parent = nullptr) {
    engine::GameObject& root = scene.CreateGameObject(name, parent);
    root.transform().setPosition(at);
    root.setLayer(Enemy::kBodyColliderLayer);
    Enemy& e = root.AddComponent<Enemy>();
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.setIsKinematic(true);
    auto& capsule = root.AddComponent<engine::CapsuleCollider>();
    capsule.setRadius(0.3f);
    capsule.setHeight(1.8f);
    capsule.setCenter({0, 0.9f, 0});
    e.collider = engine::Ref<engine::Collider>(capsule);
    e.rigidBody = engine::Ref<engine::Rigidbody>(body);
    e.gravity = 0;
    e.deadPower = 1000;
    engine::GameObject& part = scene.CreateGameObject("Chest", &root.transform());
    part.transform().setLocalPosition({0, 1.2f, 0});
    part.setLayer(Enemy::kLivingPartLayer);
    e.ragdollParts.emplace_back(part.AddComponent<engine::SphereCollider>());
    auto& partBody = part.AddComponent<engine::Rigidbody>();
    partBody.setMass(1);
    e.ragdollRigidbodies.emplace_back(partBody);
    return e;
  }
};

}  // namespace reactions_test
