// A small level of the motion scripts loaded from content and played on the fixed clock: the clock
// hand turns until the keeper's death stops it and sends the crate to its drop point; the factory's
// row stands at absolute x; the ring tower takes its marked template at ring 4.
#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "gimmicks/register.h"
#include "motion_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// Objects refer to each other by id: the death on 1 calls Kill on the clock 10 and Move on the
// crate 20 with the drop point 21 as its argument. The clock turns the separate body 11, at 360
// degrees in 2 s. Row and Tower name their templates by prefab path, so those files must exist
// when the level is loaded.
constexpr const char* kClockYard = R"({
  "name": "Yard", "children": [
    {"name": "Keeper", "id": 1, "components": [{"type": "Enemy"}, {"type": "vesolo_mi.Death", "fields": {
      "enemy": {"id": 1}, "onDeath": [
        {"target": {"id": 10}, "component": "bs_2_clock", "method": "Kill"},
        {"target": {"id": 20}, "component": "Mover", "method": "Move", "arg": {"id": 21}}]}}]},
    {"name": "Clock", "id": 10, "components": [{"type": "bs_2_clock", "fields": {
      "longHand": {"id": 11}, "_rotation": [0, 360, 0], "_duration": 2, "_ease": "Linear"}}]},
    {"name": "Hand", "id": 11, "components": [{"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}}]},
    {"name": "Crate", "id": 20, "transform": {"position": [0, 2, 0]}, "components": [
      {"type": "Rigidbody", "fields": {"isKinematic": true}}, {"type": "Mover", "fields": {"duration": 0.5}}]},
    {"name": "Drop", "id": 21, "transform": {"position": [3, 0, 1]}},
    {"name": "Row", "transform": {"position": [9, 1, 2]}, "components": [{"type": "TemplateFactory", "fields": {
      "prefab": {"prefab": "Props/Box"}, "number": 3, "interval": 2, "initPos": [-2, 0, 0]}}]},
    {"name": "Tower", "transform": {"position": [0, 6, 0]}, "components": [{"type": "Rings", "fields": {
      "rings": [{"prefab": "Props/RingA"}, {"prefab": "Props/RingA"}, {"prefab": "Props/RingB"}], "ringNumber": 5}}]}
  ]})";

}  // namespace

// The order of the setup matters: component types are registered and the prefab files written
// before Resources validates and loads them, and only then is the level instantiated.
TEST(MotionLevelTest, TheKeepersDeathStopsTheClockAndSendsTheCrateWhileTheRowAndTowerStand) {
  motion_test::MotionScene s;
  RegisterGimmickTypes();
  testing_support::AssetDir assets;
  assets.Write("Levels/yard.prefab", kClockYard);
  assets.Write("Props/Box.prefab", R"({"name": "Box", "components": [{"type": "BoxCollider"}]})");
  assets.Write("Props/RingA.prefab", R"({"name": "RingA", "components": [{"type": "Ring", "fields": {"_rotation": [0, 360, 0]}}]})");
  // RingB differs from RingA in name, which is how the tower check below tells which template a
  // copy came from.
  assets.Write("Props/RingB.prefab", R"({"name": "RingB", "components": [{"type": "Ring", "fields": {"delay": 0.5}}, {"type": "RingChild"}]})");
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  ASSERT_TRUE(resources.ValidateAll().empty());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/yard");
  ASSERT_NE(prefab, nullptr);
  // Recording starts after the load, so the closing check for no errors covers the instantiation
  // and everything played after it.
  engine::testing::LogRecorder log;
  engine::GameObject& level = s.scene.Instantiate(*prefab);
  auto find = [&](const char* path) -> engine::Transform& { return *level.transform().Find(path); };

  s.Seconds(0.5f);
  EXPECT_LT(motion_test::AngleTo(find("Hand"), {0, 90, 0}), 2.5f) << "a quarter turn in half a second";
  engine::Transform& row = find("Row");
  ASSERT_EQ(row.childCount(), 3);
  // Row itself stands at x 9, yet its copies are at -2, 0 and 2: initPos.x counts from the world's
  // origin.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(row.GetChild(i)->position().x, -2.0f + 2.0f * static_cast<float>(i), 1e-4f);
  engine::Transform& tower = find("Tower");
  ASSERT_EQ(tower.childCount(), 5);
  // With five rings the highest index is 4, which takes template 2. Here that is also the last
  // template, so the marked ring is the one place where RingB can appear.
  EXPECT_EQ(tower.GetChild(4)->name(), "RingB(Clone)");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tower.GetChild(i)->name(), "RingA(Clone)") << "the last template is never drawn";

  // This one call has to reach both onDeath entries, the clock's Kill and the crate's Move.
  find("Keeper").GetComponent<Enemy>()->Kill(Enemy::KillType::Punch, {}, {}, 0);
  s.Seconds(0.1f);
  // The rotation is read 0.1 s after the death, once the stop has had time to take effect. A hand
  // still turning at 180 degrees a second would be 108 degrees further on after the next 0.6 s.
  const engine::Quaternion stopped = find("Hand").rotation();
  s.Seconds(0.6f);
  EXPECT_LT(engine::Quat::Angle(find("Hand").rotation(), stopped), 1.0f) << "the clock stopped";
  // 0.7 s have passed since the death, longer than the move's 0.5 s, so the crate must be exactly
  // on Drop.
  motion_test::ExpectVectorNear(find("Crate").position(), {3, 0, 1}, 1e-4f);
  // The level gives the crate no scale; the 2 on each axis comes from Mover, which grows what it
  // moves.
  motion_test::ExpectVectorNear(find("Crate").localScale(), {2, 2, 2}, 1e-4f);
  EXPECT_EQ(log.count(engine::LogType::Error), 0);
}
