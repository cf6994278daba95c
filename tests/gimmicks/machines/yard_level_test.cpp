// A small yard of the machines kit loaded from content and played on the fixed clock: the mole pops
// out of its holes and hides on time, the thrown fist smashes the crate and not the barrel, and a
// chaser with a wrong reference is named while the rest plays on.
#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/rigidbody.h"
#include "gimmicks/machines/chase.h"
#include "gimmicks/machines/mole.h"
#include "machine_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

constexpr const char* kMachineYard = R"({
  "name": "Yard", "children": [
    {"name": "Mole", "transform": {"position": [0, -2, 0]}, "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}},
      {"type": "mogura", "fields": {"moveTime": 0.5, "moveDistance": 2, "hideObjects": [{"id": 11}, {"id": 12}],
                                    "easeType": "OutQuad"}}]},
    {"name": "HideLeft", "id": 11, "transform": {"position": [-3, -2, 1.5]}},
    {"name": "HideRight", "id": 12, "transform": {"position": [3, -2, 1.5]}},
    {"name": "Crate", "transform": {"position": [0, 0.5, 6]}, "components": [
      {"type": "MeshFilter", "fields": {"mesh": "Meshes/Box"}}, {"type": "MeshRenderer"}, {"type": "BoxCollider"},
      {"type": "Rigidbody", "fields": {"useGravity": false, "constraints": "FreezeAll"}}, {"type": "Break"}]},
    {"name": "Barrel", "transform": {"position": [4, 0.5, 6]}, "components": [
      {"type": "MeshFilter", "fields": {"mesh": "Meshes/Box"}}, {"type": "MeshRenderer"}, {"type": "BoxCollider"},
      {"type": "Rigidbody", "fields": {"useGravity": false, "constraints": "FreezeAll"}}, {"type": "Break"}]},
    {"name": "Fist", "tag": "Player", "transform": {"position": [0, 0.5, 4]}, "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody", "fields": {"useGravity": false}}]},
    {"name": "Stone", "transform": {"position": [4, 0.5, 4]}, "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody", "fields": {"useGravity": false}}]},
    {"name": "Runner", "id": 20, "components": [
      {"type": "Chase", "fields": {"rb": {"id": 11}, "idleAnimationName": "Idle", "chaseAnimationName": "Run"}}]}
  ]})";

}  // namespace

TEST(YardLevelTest, TheMolePopsAndHidesOnTimeTheFistSmashesOnlyTheCrateAndABadChaserIsNamed) {
  machines_test::MachineScene s;
  s.world.setGravity({0, 0, 0});
  testing_support::AssetDir assets;
  assets.Write("Levels/yard.prefab", kMachineYard);
  assets.Write("Meshes/Box.mesh", R"({"primitive": "Box"})");
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/yard");
  ASSERT_NE(prefab, nullptr);
  engine::testing::LogRecorder log;
  engine::GameObject& level = s.scene.Instantiate(*prefab);
  auto find = [&](const char* path) -> engine::GameObject& { return level.transform().Find(path)->gameObject(); };
  find("Fist").GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 8});
  find("Stone").GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 8});
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Yard(Clone)/Runner: Chase.rb: points at 'Yard(Clone)/HideLeft' which has no Rigidbody"));

  // The mole: out of one of the two holes (1.5 behind its hiding object), up 2 by 0.5 s, back by 1 s.
  const engine::Transform& mole = find("Mole").transform();
  auto* m = find("Mole").GetComponent<mogura>();
  const float x = mole.position().x;
  EXPECT_TRUE(x == -3 || x == 3) << x;
  EXPECT_FLOAT_EQ(mole.position().z, 3);
  s.Seconds(0.5f);
  EXPECT_NEAR(mole.position().y, 0, 0.05f) << "up";
  s.Seconds(0.48f);
  EXPECT_NEAR(mole.position().y, -2, 0.05f) << "back in its hole";
  EXPECT_EQ(m->rises(), 1);
  s.Seconds(0.1f);
  EXPECT_EQ(m->rises(), 2) << "and out again";

  // The fist and the stone flew 2 units into the crate and the barrel.
  EXPECT_FALSE(find("Crate").activeSelf());
  EXPECT_TRUE(find("Barrel").activeSelf());
  EXPECT_EQ(engine::FracturePool::Of(s.scene).activeFragmentCount(), 8u);
  EXPECT_FALSE(find("Runner").GetComponent<Chase>()->isChase);
}
