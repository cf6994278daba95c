// Breakable props of the machines kit: a crate shatters when the player's fist runs into it and
// stays whole under any other blow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "game/hand/hand.h"
#include "game/register.h"
#include "gimmicks/machines/break.h"
#include "machine_scene.h"
#include "tests/game/hand/hand_scene.h"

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

// Whatever hand the player wears, its fist carries the tag that breaks these props: each shipped
// hand punches the shipped vase and leaves it in pieces.
TEST(BreakTest, EveryShippedHandSmashesTheVase) {
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  RegisterMachinesTypes();
  const std::filesystem::path assets = std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets";
  std::vector<std::string> hands;
  for (const auto& entry : std::filesystem::directory_iterator(assets / "Hands"))
    if (entry.path().extension() == ".prefab") hands.push_back(entry.path().stem().string());
  std::sort(hands.begin(), hands.end());
  ASSERT_GE(hands.size(), 2u);
  for (const std::string& name : hands) {
    SCOPED_TRACE(name);
    hand_testing::HandScene s;
    auto& resources = s.scene.AddSystem<engine::Resources>(assets.string());
    engine::GameObject* worn = resources.InstantiatePrefab("Hands/" + name, s.scene);
    ASSERT_NE(worn, nullptr);
    Hand& hand = *worn->GetComponent<Hand>();
    hand.Init(s.level);
    engine::GameObject* vase = resources.InstantiatePrefab("Props/Vase", s.scene);
    ASSERT_NE(vase, nullptr);
    const Vector3 rest = hand.resetTransform->position();
    vase->transform().setPosition(rest + Vector3{0, -0.45f, 3});  // its belly on the fist's path
    s.scene.Frame();

    hand.Grap();
    hand.JustPointerUp(rest + Vector3{0, 0, 3 - 0.25f});
    for (int frame = 0; frame < 120 && hand.Punching(); ++frame) s.scene.Frame();
    EXPECT_FALSE(hand.Punching()) << "the fist came back";
    EXPECT_FALSE(vase->activeSelf());
  }
}
