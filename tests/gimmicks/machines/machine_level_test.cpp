// A small yard of the machines kit loaded from content and played on the fixed clock: a car drives
// over a trapdoor until a push button opens it, then drops, fires its bomb once and is gone; a
// broken reference costs only its own machine.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/resources.h"
#include "game/effects/markers.h"
#include "game/register.h"
#include "machine_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// The road's top is at 1; the trapdoor spans z 3 to 7 between its two halves.
constexpr const char* kCarYard = R"({
  "name": "Yard", "children": [
    {"name": "RoadNear", "transform": {"position": [0, 0.5, -1]}, "components": [{"type": "BoxCollider", "fields": {"size": [3, 1, 8]}}]},
    {"name": "Trapdoor", "id": 10, "transform": {"position": [0, 0.5, 5]}, "components": [{"type": "BoxCollider", "fields": {"size": [3, 1, 4]}}]},
    {"name": "RoadFar", "transform": {"position": [0, 0.5, 13]}, "components": [{"type": "BoxCollider", "fields": {"size": [3, 1, 12]}}]},
    {"name": "Car", "transform": {"position": [0, 1.01, -2]}, "components": [
      {"type": "Rigidbody", "fields": {"constraints": "FreezeRotation"}},
      {"type": "BoxCollider", "fields": {"center": [0, 0.4, 0], "size": [1, 0.8, 1.6]}},
      {"type": "Car", "fields": {"bomb": {"id": 20}, "speed": 4}}], "children": [
      {"name": "Bomb", "id": 20, "components": [{"type": "Gimic", "fields": {"onGimic": [
        {"target": {"id": 30}, "component": "Test.MachineCallCounter", "method": "Count"}]}}]}]},
    {"name": "Button", "id": 40, "transform": {"position": [-3, 1, 0]}, "components": [
      {"type": "GimiicButton", "fields": {"buttonTop": {"id": 41}, "onPushed": [{"target": {"id": 10}, "method": "SetActive", "arg": false}]}},
      {"type": "Gimic", "fields": {"onGimic": [{"target": {"id": 40}, "component": "GimiicButton", "method": "OnPushed"}]}}], "children": [
      {"name": "Top", "id": 41, "transform": {"position": [0, 0.2, 0]}}]},
    {"name": "Blasts", "id": 30, "components": [{"type": "Test.MachineCallCounter"}]},
    {"name": "Dud", "transform": {"position": [0, 5, 20]}, "components": [{"type": "Car", "fields": {"bomb": {"id": 30}, "speed": 0}}]}
  ]})";

}  // namespace

TEST(MachineLevelTest, TheCarCrossesTheTrapdoorUntilTheButtonOpensItThenBlowsUpOnce) {
  machines_test::MachineScene s;
  RegisterGameTypes();
  machines_test::RegisterCallCounter();
  testing_support::AssetDir assets;
  assets.Write("Levels/yard.prefab", kCarYard);
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/yard");
  ASSERT_NE(prefab, nullptr);
  engine::testing::LogRecorder log;
  engine::GameObject& yard = s.scene.Instantiate(*prefab);
  auto find = [&](const char* path) { return yard.transform().Find(path); };
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Yard(Clone)/Dud: Car.bomb: points at 'Yard(Clone)/Blasts' which has no Gimic"));

  // Shut, the trapdoor carries the car across: it stays on the road's top.
  engine::Ref<engine::GameObject> car(find("Car")->gameObject());
  float lowest = 10;
  while (s.Now() < 1.5) {
    s.scene.Frame();
    ASSERT_TRUE(car) << "it blew up on the road at " << s.Now();
    lowest = std::min(lowest, car->transform().position().y);
  }
  EXPECT_GT(lowest, 0.95f);
  const float z = car->transform().position().z;
  EXPECT_GT(z, 3.5f) << "on the trapdoor";
  EXPECT_LT(z, 6.0f);

  // The fist strikes the button: the top dips, the trapdoor opens, and the car drops through.
  engine::Transform& top = *find("Button/Top");
  find("Button")->gameObject().GetComponent<Gimic>()->OnGimic();
  s.scene.Frame();
  EXPECT_LT(top.position().y, 1.2f) << "dipping";
  EXPECT_FALSE(find("Trapdoor")->gameObject().activeSelf());
  auto* blasts = find("Blasts")->gameObject().GetComponent<machines_test::CallCounter>();
  for (int frame = 0; frame < 100 && car; ++frame) {
    lowest = std::min(lowest, car->transform().position().y);
    s.scene.Frame();
  }
  EXPECT_FALSE(car) << "the car is gone";
  EXPECT_EQ(blasts->calls, 1);
  EXPECT_GT(lowest, 0.4f) << "its bomb went off as soon as it sank below 0.6";
  s.Seconds(1);
  EXPECT_EQ(blasts->calls, 1);
  machines_test::ExpectVectorNear(top.position(), {-3, 1.2f, 0}, 1e-4f);

  // A later press is taken again: it raises its event once more.
  find("Trapdoor")->gameObject().SetActive(true);
  find("Button")->gameObject().GetComponent<Gimic>()->OnGimic();
  EXPECT_FALSE(find("Trapdoor")->gameObject().activeSelf());
}
