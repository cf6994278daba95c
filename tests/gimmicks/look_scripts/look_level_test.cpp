// A small stage of the look scripts loaded from content and played on the fixed clock: a fall
// raises the counter and grows the ball through wired calls, the ghost's dissolve material is
// written on its own copy, and a broken reference costs only its own script.
#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/register.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/register.h"
#include "gimmicks/look_scripts/look_scripts.h"
#include "gimmicks/look_scripts/register_look_scripts.h"
#include "gimmicks/props/register_props.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// The file sets _RatioRange but no _Ratio, so a _Ratio found later on a material must have been
// written at run time. The fade goes from the second number, 1.5, down to the first, -2.
constexpr const char* kLookGhostMaterial =
    R"({"shader": "Stretchy/Dissolve", "vectors": {"_RatioRange": [-2, 1.5, 0, 0]}})";

// Ids carry the wiring. The death of 20 calls two methods on 60, which writes its number to the
// text 62 and scales the ball 50. The ghost 21 is watched separately, and the null camera target
// is the one deliberate fault.
constexpr const char* kLookStage = R"({
  "name": "Stage", "components": [
    {"type": "vesolo_mi.Death", "fields": {"enemy": {"id": 20}, "onDeath": [
      {"target": {"id": 60}, "component": "TextAndScaleTweener", "method": "AddNumber", "arg": 25},
      {"target": {"id": 60}, "component": "TextAndScaleTweener", "method": "AddScale", "arg": 0}]}},
    {"type": "Quen016Controller", "fields": {"_enemy": {"id": 21}}},
    {"type": "CameraFollow", "fields": {"target": null}}],
  "children": [
    {"name": "Dancer", "id": 20, "components": [{"type": "Enemy"}]},
    {"name": "Ghost", "id": 21, "components": [{"type": "Enemy"}], "children": [
      {"name": "Body", "components": [{"type": "MeshRenderer", "fields": {"materials": ["Materials/Ghost"]}}]}]},
    {"name": "Ball", "id": 50, "transform": {"scale": [0.5, 0.5, 0.5]}},
    {"name": "Score", "id": 60, "components": [
      {"type": "TextAndScaleTweener", "fields": {"_LvText": {"id": 62}, "_scaleTarget": {"id": 50}, "_number": 0,
                                                 "_duration": 0.5}}]},
    {"name": "Count", "id": 62, "components": [{"type": "Text", "fields": {"text": "0"}}]}
  ]})";

}  // namespace

TEST(LookLevelTest, AFallCountsUpAndGrowsTheBallAndTheGhostFadesInOnItsOwnMaterial) {
  kit_test::KitScene s;
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  RegisterPropsTypes();
  RegisterLookScriptsTypes();
  testing_support::AssetDir assets;
  assets.Write("Materials/Ghost.mat", kLookGhostMaterial);
  assets.Write("Levels/stage.prefab", kLookStage);
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/stage");
  ASSERT_NE(prefab, nullptr);
  // The recorder starts after the prefab is loaded, so the final count covers the instance and its
  // frames.
  engine::testing::LogRecorder log;
  engine::GameObject& stage = s.scene.Instantiate(*prefab);
  // The lookup result is dereferenced at once, so a path has to exist in the stage.
  auto find = [&](const char* path) -> engine::GameObject& { return stage.transform().Find(path)->gameObject(); };
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Stage(Clone): CameraFollow.target: is not set"));

  // The ghost: gone by its material's range on the first frame, whole once ten seconds have passed.
  auto* body = find("Ghost/Body").GetComponent<engine::Renderer>();
  const std::shared_ptr<engine::Material> shared = resources.Load<engine::Material>("Materials/Ghost");
  // The renderer must already hold its own material after one frame, otherwise the fade would
  // write to the asset that other users load.
  ASSERT_NE(body->sharedMaterial(), shared);
  // The bound sits slightly below 1.5 to leave room for the small step the first frame may take.
  EXPECT_GT(body->sharedMaterial()->GetFloat("_Ratio"), 1.49f);
  EXPECT_EQ(body->sharedMaterial()->GetVector("_RatioRange"), engine::Vector4(-2, 1.5f, 0, 0)) << "copied with it";

  find("Dancer").GetComponent<Enemy>()->killed = true;
  // The tween lasts 0.5 seconds, so both results are final by now. AddScale is wired with 0, yet
  // the ball goes from 0.5 to 0.6, so the growth is not the wired argument.
  s.RunSeconds(0.7);
  EXPECT_EQ(find("Count").GetComponent<engine::Text>()->text(), "25");
  kit_test::ExpectVectorNear(find("Ball").transform().localScale(), engine::Vector3(0.6f), 1e-4f);

  s.RunSeconds(10);
  // With 10.7 seconds played, the fade is past its end, and an exact -2 shows that it stops there
  // without overshooting.
  EXPECT_FLOAT_EQ(body->sharedMaterial()->GetFloat("_Ratio"), -2);
  EXPECT_FALSE(shared->HasProperty("_Ratio"));
  // The count spans every frame since instantiation, so the unset target is reported once and not
  // per frame.
  EXPECT_EQ(log.count(engine::LogType::Error), 1) << "only the follower's empty target";
}
