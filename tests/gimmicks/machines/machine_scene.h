// A scene for the machines kit: the fixed clock (frames and physics steps of 0.02 s), tweens and
// physics with gravity.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/register.h"
#include "engine/tween/tween_manager.h"
#include "gimmicks/machines/register_machines.h"

namespace machines_test {

inline void ExpectVectorNear(const engine::Vector3& a, const engine::Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

struct MachineScene {
  engine::Scene scene;
  engine::TweenManager& tweens = scene.AddSystem<engine::TweenManager>(scene);
  engine::PhysicsWorld& world = scene.AddSystem<engine::PhysicsWorld>(scene);

  MachineScene() {
    engine::RegisterEngineTypes();
    RegisterMachinesTypes();
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02));
    scene.time().setFixedDeltaTime(0.02f);
  }
  engine::GameObject& Make(const char* name, engine::Vector3 at = {0, 0, 0}) {
    engine::GameObject& o = scene.CreateGameObject(name);
    o.transform().setPosition(at);
    return o;
  }
  void Seconds(float s) { scene.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }
};

}  // namespace machines_test
