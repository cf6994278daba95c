// Breakable props of the machines kit: a crate shatters when the player's fist runs into it and
// stays whole under any other blow.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "gimmicks/machines/break.h"
#include "machine_scene.h"

namespace {

using engine::Vector3;

// A crate at the origin that holds still, with nothing pulling anything down.
struct CrateScene : machines_test::MachineScene {
  engine::GameObject& crate = engine::CreatePrimitive(scene, engine::PrimitiveType::Box);
  engine::FracturePool& pool = engine::FracturePool::Of(scene);

  CrateScene() {
    world.setGravity({0, 0, 0});
    crate.setName("Crate");
    crate.AddComponent<engine::BoxCollider>();
    auto& body = crate.AddComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(engine::RigidbodyConstraints::FreezeAll);
    crate.AddComponent<Break>();
  }
  // A ball tagged `tag` 2 units in front of the crate, coming at it: flying free, or driven like
  // the hand's fist (a kinematic body tweened on the physics step).
  engine::GameObject& Striker(const std::string& tag, bool kinematic, float x = 0) {
    engine::GameObject& ball = Make("Ball", {x, 0, -2});
    ball.setTag(tag);
    ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
    auto& body = ball.AddComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    if (kinematic) {
      body.setIsKinematic(true);
      engine::Tween::Move(body, {x, 0, 0}, 0.2f).SetUpdate(engine::UpdateType::Fixed);
    } else {
      body.setVelocity({0, 0, 10});
    }
    return ball;
  }
};

}  // namespace

TEST(BreakTest, ShattersOnlyWhenWhatRunsIntoItIsTaggedPlayer) {
  struct Case {
    const char* tag;
    bool kinematic;
    bool shatters;
  };
  const Case cases[] = {
      {"Player", true, true},      {"Player", false, true},     {"", false, false},
      {"Fracture", false, false},  {"MainCamera", true, false}, {"player", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.kinematic ? ", driven" : ", thrown"));
    CrateScene s;
    s.Striker(c.tag, c.kinematic);
    s.Seconds(0.5f);
    EXPECT_EQ(!s.crate.activeSelf(), c.shatters);
    EXPECT_EQ(s.pool.activeFragmentCount(), c.shatters ? 8u : 0u);
  }
}

TEST(BreakTest, TwoFistsAtOnceBreakItOnce) {
  CrateScene s;
  s.Striker("Player", false, -0.3f);
  s.Striker("Player", false, 0.3f);
  s.Seconds(0.5f);
  EXPECT_FALSE(s.crate.activeSelf());
  EXPECT_EQ(s.pool.activeFragmentCount(), 8u);
}
