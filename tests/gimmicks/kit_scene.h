// The ground of a kit's scene tests: the fixed clock (frames and physics steps of 0.02 s), tweens
// and physics.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween_manager.h"

namespace kit_test {

inline void ExpectVectorNear(const engine::Vector3& a, const engine::Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

struct KitScene {
  engine::Scene scene;
  engine::TweenManager& tweens = scene.AddSystem<engine::TweenManager>(scene);
  engine::PhysicsWorld& world = scene.AddSystem<engine::PhysicsWorld>(scene);

  KitScene() {
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02));
    scene.time().setFixedDeltaTime(0.02f);
  }

  double Now() { return scene.time().timeAsDouble(); }
  // Frames until `seconds` more of game time have passed.
  void RunSeconds(double seconds) {
    const double end = Now() + seconds - 1e-6;
    while (Now() < end) scene.Frame();
  }
};

}  // namespace kit_test
