#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_testing::TweenTest;

// A kinematic body moved on the physics step arrives where the tween ends, and turns with it.
TEST_F(TweenTest, RigidbodyTweensMoveThroughThePhysicsStep) {
  scene.AddSystem<PhysicsWorld>(scene);
  GameObject& go = Make("Body");
  Rigidbody& body = go.AddComponent<Rigidbody>();
  body.setIsKinematic(true);
  Tween::Move(body, {0, 0, 2}, 0.5f).SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed);
  Tween::Rotate(body, Vector3(0, 90, 0), 0.5f).SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed);
  Frames(2);  // 0.25 s: four fixed steps
  EXPECT_NEAR(body.position().z, 1, 1e-3f);
  Frames(4);
  EXPECT_NEAR(body.position().z, 2, 1e-3f);
  EXPECT_NEAR(go.transform().position().z, 2, 1e-3f);
  EXPECT_LT(Quat::Angle(body.rotation(), Quat::Euler(0, 90, 0)), 0.1f);
  EXPECT_EQ(tweens.activeCount(), 0);
}
