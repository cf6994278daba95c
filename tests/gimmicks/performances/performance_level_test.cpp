// A small stage of performances loaded from content and played on the fixed clock: the clones show
// one by one on their spiral, the balloon lets its enemy out when struck, and a broken reference
// costs only its own script.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/register.h"
#include "engine/tween/tween_manager.h"
#include "game/register.h"
#include "gimmicks/performances/register_performances.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// Plays the JSON scene below as one continuous run, so the order of the checks is the order of the
// timeline. The id numbers link objects: a field such as cloneOrigin names the object that carries
// that id. The first frame reports Lonely's unset reference and hides Stowaway, the next 52 frames
// reveal the clones in turn, and the last 20 carry Dart into Balloon. Dart rests until then,
// because the scene has no gravity and its velocity is set late.
constexpr const char* kStage = R"({
  "name": "Stage", "children": [
    {"name": "Origin", "id": 10, "transform": {"position": [0, 0, 5]}},
    {"name": "Jutsu", "components": [{"type": "ShadowCloneJutsu", "fields": {
      "cloneOrigin": {"id": 10}, "clones": [{"id": 11}, {"id": 12}, {"id": 13}, {"id": 14}],
      "radius": 2, "cloneIntervalTime": 0.25, "repeat": 1, "tornadoAmount": 0.5}}]},
    {"name": "Clone0", "id": 11}, {"name": "Clone1", "id": 12}, {"name": "Clone2", "id": 13}, {"name": "Clone3", "id": 14},
    {"name": "Balloon", "transform": {"position": [0, 2, 8]}, "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.5}},
      {"type": "Rigidbody", "fields": {"useGravity": false, "constraints": "FreezeAll"}},
      {"type": "BalloonBehavior", "fields": {"_enemies": [{"id": 20}], "power": [0, 2, 0]}}]},
    {"name": "Stowaway", "id": 20, "transform": {"position": [3, 2, 8]}, "components": [
      {"type": "CapsuleCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false}}]},
    {"name": "Dart", "transform": {"position": [0, 2, 6]}, "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.1}}, {"type": "Rigidbody", "fields": {"useGravity": false}}]},
    {"name": "Lonely", "components": [{"type": "Fight", "fields": {"leftEnemy": null}}]}
  ]})";

}  // namespace

TEST(PerformanceLevelTest, ClonesShowOnTheirSpiralAndTheBalloonLetsItsEnemyOutWhenStruck) {
  kit_test::KitScene s;
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  RegisterPerformancesTypes();
  s.world.setGravity({0, 0, 0});
  testing_support::AssetDir assets;
  assets.Write("Levels/stage.prefab", kStage);
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/stage");
  ASSERT_NE(prefab, nullptr);
  engine::testing::LogRecorder log;
  engine::GameObject& stage = s.scene.Instantiate(*prefab);
  // Dereferences the result of Find directly, so the path has to exist. Find must also reach
  // inactive children, as Stowaway and the clones are looked up while hidden.
  auto find = [&](const char* path) -> engine::GameObject& { return stage.transform().Find(path)->gameObject(); };
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Stage(Clone)/Lonely: Fight.leftEnemy: is not set"));
  EXPECT_FALSE(find("Stowaway").activeSelf()) << "hidden in the balloon";
  const char* clones[] = {"Clone0", "Clone1", "Clone2", "Clone3"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(find(clones[i]).activeSelf());
    // A pass overshoots the 0.25 s interval by 0.01 s. After four passes that is 0.04 s, too
    // little to bring the next clone out before its check.
    s.scene.RunFrames(13);  // 0.26 s
    EXPECT_TRUE(find(clones[i]).activeSelf());
    // Repeat 1 over four clones: a quarter of a half turn apart, the radius growing by 0.5.
    const float r = 2 + 0.5f * static_cast<float>(i);
    // Clone2, for example, has r = 3 and theta = pi/2, which puts it at (0, 0, 2).
    const float theta = 3.14159265f * static_cast<float>(i) / 4;
    kit_test::ExpectVectorNear(find(clones[i]).transform().position(), {r * std::cos(theta), 0, 5 - r * std::sin(theta)}, 1e-4f);
  }
  // The two surfaces start 2 - 0.5 - 0.1 = 1.4 apart, which 8 units/s covers in 0.175 s; 20 frames
  // give it 0.4 s.
  find("Dart").GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 8});
  s.scene.RunFrames(20);
  EXPECT_TRUE(find("Stowaway").activeSelf()) << "the dart burst the balloon";
  EXPECT_GT(find("Stowaway").GetComponent<engine::Rigidbody>()->velocity().y, 1.0f);
}
