// A small level of the prop kit loaded from content and played on the fixed clock: the call
// button's touch brings the elevator up with its lamps counting down, the mole pops up and hides on
// time, and a broken reference costs only its own gimmick.
#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "gimmicks/props/mini_games.h"
#include "gimmicks/props/props.h"
#include "prop_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// Checks that prefab content wires up the elevator, its button and the mole table by id, and that
// their timers run side by side in one scene. The ball gets its velocity before the first frame,
// so its flight to the button and the mole's delay start together. The mole is checked at four
// moments along the way, and the elevator once at the end, when its whole sequence has had time to
// finish. LooseButton refers to a lamp instead of an elevator; it must log an error while the rest
// plays on.
constexpr const char* kYard = R"({
  "name": "Yard", "children": [
    {"name": "Elevator", "id": 10, "components": [{"type": "vesolo_mi.Elevator", "fields": {
      "lights": [{"id": 11}, {"id": 12}], "onMaterial": "Materials/On", "offMaterial": "Materials/Off",
      "floor": {"id": 13}, "floorTarget": {"id": 14}, "doors": [{"id": 15}], "doorTargets": [{"id": 16}],
      "changePeriod": 0.5, "movePeriod": 0.5, "openPeriod": 0.25}}]},
    {"name": "Lamp0", "id": 11, "components": [{"type": "MeshRenderer"}]},
    {"name": "Lamp1", "id": 12, "components": [{"type": "MeshRenderer"}]},
    {"name": "Car", "id": 13, "transform": {"position": [0, -3, 5]}},
    {"name": "CarTop", "id": 14, "transform": {"position": [0, 0, 5]}},
    {"name": "Door", "id": 15, "transform": {"position": [0, 1, 4]}},
    {"name": "DoorOpen", "id": 16, "transform": {"position": [1.2, 1, 4]}},
    {"name": "CallButton", "transform": {"position": [0, 1, 2]}, "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false, "constraints": "FreezeAll"}},
      {"type": "vesolo_mi.ElevatorButton", "fields": {"elevator": {"id": 10}}}]},
    {"name": "Ball", "transform": {"position": [0, 1, 0]}, "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody", "fields": {"useGravity": false}}]},
    {"name": "Table", "components": [{"type": "vesolo_mi.MoguraTable", "fields": {
      "enemyParent": {"id": 20}, "spawnPoints": [{"id": 21}]}}], "children": [
      {"name": "Hole", "id": 21, "transform": {"position": [3, -1, 3]}, "children": [
        {"name": "Top", "transform": {"position": [0, 2, 0]}}]}]},
    {"name": "Moles", "id": 20, "children": [
      {"name": "Mole", "components": [{"type": "vesolo_mi.Mogura", "fields": {"popUpDelay": 0.5, "appearTime": 0.5}}]}]},
    {"name": "LooseButton", "components": [{"type": "vesolo_mi.ElevatorButton", "fields": {"elevator": {"id": 11}}}]}
  ]})";

}  // namespace

TEST(PropLevelTest, TheElevatorArrivesAfterItsLampsAndTheMolePopsUpAndHidesOnTime) {
  props_test::PropScene s;
  testing_support::AssetDir assets;
  // The files are written before anything is loaded. The level refers to the materials by path
  // without the .mat ending.
  assets.Write("Levels/yard.prefab", kYard);
  assets.Write("Materials/On.mat", R"({"shader": "Stretchy/Lit", "colors": {"_Color": "#30D050"}})");
  assets.Write("Materials/Off.mat", R"({"shader": "Stretchy/Lit", "colors": {"_Color": "#202020"}})");
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/yard");
  ASSERT_NE(prefab, nullptr);
  // In place before the copy is made, so errors raised on waking are recorded too.
  engine::testing::LogRecorder log;
  engine::GameObject& level = s.scene.Instantiate(*prefab);
  // Assumes that the path exists, as the result of Find is used without a check.
  auto find = [&](const char* path) -> engine::GameObject& { return level.transform().Find(path)->gameObject(); };
  find("Ball").GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 8});
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Yard(Clone)/LooseButton: vesolo_mi.ElevatorButton.elevator: points at 'Yard(Clone)/Lamp0' which has no vesolo_mi.Elevator"));

  // The mole: 0.5 s in its hole, up by 1.0 s, 0.5 s up, shrunk by 2.0 s.
  engine::Transform& mole = find("Moles/Mole").transform();
  // The Mole object has no position of its own in the content; the table's first frame must put it
  // at Hole, whose y is -1.
  EXPECT_NEAR(mole.position().y, -1, 1e-3f);
  s.Seconds(0.4f);
  EXPECT_NEAR(mole.position().y, -1, 1e-3f) << "waits its delay";
  s.Seconds(0.6f);
  // The clock is at 1.02 s. Top lies 2 above Hole, so the mole ends at -1 + 2 = 1.
  EXPECT_NEAR(mole.position().y, 1, 1e-3f) << "popped up";
  EXPECT_NEAR(mole.localScale().x, 1, 1e-3f);
  // Brings the clock to 1.42 s, just short of 1.5 s, when the mole's 0.5 s of staying up runs out.
  s.Seconds(0.4f);
  EXPECT_NEAR(mole.position().y, 1, 1e-3f) << "stays up appearTime";
  s.Seconds(0.6f);
  // Hiding is seen in the scale, which has shrunk to zero by 2.02 s.
  EXPECT_NEAR(mole.localScale().x, 0, 1e-3f) << "hidden";

  // Meanwhile the ball struck the call button: the lamps counted down, the car came up and the
  // door opened.
  auto* elevator = find("Elevator").GetComponent<vesolo_mi::Elevator>();
  // Stops here if the ball never triggered the button, as the checks below would then say nothing
  // useful.
  ASSERT_TRUE(elevator->called());
  // The ball needs at most 2 / 8 = 0.25 s to reach the button. Two lamps of 0.5 s, the 0.5 s ride
  // and the 0.25 s door add up to 1.75 s, so all is over by 2.0 s, and the clock now reaches 2.52
  // s.
  s.Seconds(0.5f);
  auto lamp = [&](const char* name) { return find(name).GetComponent<engine::MeshRenderer>()->sharedMaterial(); };
  // Comparing with a fresh Load works because the same path gives back the same shared material.
  // The count ends on the first lamp, so Lamp0 is the one left lit.
  EXPECT_EQ(lamp("Lamp1"), resources.Load<engine::Material>("Materials/Off"));
  EXPECT_EQ(lamp("Lamp0"), resources.Load<engine::Material>("Materials/On"));
  props_test::ExpectVectorNear(find("Car").transform().position(), {0, 0, 5}, 1e-3f);
  props_test::ExpectVectorNear(find("Door").transform().position(), {1.2f, 1, 4}, 1e-3f);
}
