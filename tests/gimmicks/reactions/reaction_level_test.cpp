// A small level of chain reactions loaded from content and played on the fixed clock: what a
// player sees is each gate start to sink a fixed delay after the previous one, the lamps change in
// the same order, and a broken reference that only costs its own gimmick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/register.h"
#include "engine/render/renderer.h"
#include "reaction_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// A timer at 0.2 s sets off Gate0; each gate sinks over 0.3 s and cascades to its lamp and the next
// gate; the last one shows the banner. Two gimmicks have empty references.
constexpr const char* kChain = R"({
  "name": "Chain", "components": [
    {"type": "ruvemoto.Timer", "fields": {"duration": 0.2,
      "onTimerEnd": [{"target": {"id": 10}, "component": "ruvemoto.ReactionProp", "method": "Reaction"}]}}],
  "children": [
    {"name": "Gate0", "id": 10, "components": [{"type": "ruvemoto.ReactionProp", "fields": {
      "enablePosition": true, "localPosition": [0, -2, 0], "cascades": [{"id": 20}, {"id": 11}]}}]},
    {"name": "Gate1", "id": 11, "transform": {"position": [2, 0, 0]}, "components": [{"type": "ruvemoto.ReactionProp",
      "fields": {"enablePosition": true, "localPosition": [2, -2, 0], "cascades": [{"id": 21}, {"id": 12}]}}]},
    {"name": "Gate2", "id": 12, "transform": {"position": [4, 0, 0]}, "components": [{"type": "ruvemoto.ReactionProp",
      "fields": {"enablePosition": true, "localPosition": [4, -2, 0], "cascades": [{"id": 22}, {"id": 30}, null]}}]},
    {"name": "Lamp0", "id": 20, "components": [{"type": "MeshRenderer"}, {"type": "ruvemoto.ReactionMaterials",
      "fields": {"duration": 0, "meshRenderer": {"id": 20}, "materials": ["Materials/Green"]}}]},
    {"name": "Lamp1", "id": 21, "components": [{"type": "MeshRenderer"}, {"type": "ruvemoto.ReactionMaterials",
      "fields": {"duration": 0, "meshRenderer": {"id": 21}, "materials": ["Materials/Green"]}}]},
    {"name": "Lamp2", "id": 22, "components": [{"type": "MeshRenderer"}, {"type": "ruvemoto.ReactionMaterials",
      "fields": {"duration": 0, "meshRenderer": null, "materials": []}}]},
    {"name": "Banner", "id": 30, "active": false, "components": [{"type": "ruvemoto.ReactionActive",
      "fields": {"duration": 0.1, "active": true}}]},
    {"name": "Walker", "components": [{"type": "ruvemoto.ReactionEnemy", "fields": {"enemy": null, "death": true}}]}
  ]})";

}  // namespace

TEST(ReactionLevelTest, TheGatesSinkInOrderOneDurationApartAndOnlyTheBrokenGimmicksAreLost) {
  reactions_test::ReactionScene s;
  engine::RegisterEngineTypes();
  testing_support::AssetDir assets;
  assets.Write("Levels/chain.prefab", kChain);
  assets.Write("Materials/Green.mat", R"({"shader": "Stretchy/Lit", "colors": {"_Color": "#30D050"}})");
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/chain");
  ASSERT_NE(prefab, nullptr);
  engine::testing::LogRecorder log;
  engine::GameObject& level = s.scene.Instantiate(*prefab);
  engine::Transform& root = level.transform();
  auto child = [&](const char* name) -> engine::GameObject& { return root.Find(name)->gameObject(); };

  // When each gate first moves and each lamp turns (it has no material until then).
  const char* gates[] = {"Gate0", "Gate1", "Gate2"};
  const char* lamps[] = {"Lamp0", "Lamp1"};
  std::vector<float> moved(3, -1), lit(2, -1);
  float bannerAt = -1;
  for (int frame = 0; frame < 100; ++frame) {
    s.scene.Frame();
    const float now = s.scene.time().time();
    for (int i = 0; i < 3; ++i)
      if (moved[i] < 0 && child(gates[i]).transform().localPosition().y < 0) moved[i] = now;
    for (int i = 0; i < 2; ++i)
      if (lit[i] < 0 && !child(lamps[i]).GetComponent<engine::MeshRenderer>()->sharedMaterials().empty()) lit[i] = now;
    if (bannerAt < 0 && child("Banner").activeSelf()) bannerAt = now;
  }
  // A frame's tolerance: a tween may first move its object on the frame after it starts.
  EXPECT_NEAR(moved[0], 0.2f, 0.041f);
  EXPECT_NEAR(moved[1] - moved[0], 0.3f, 0.021f) << "one duration per link";
  EXPECT_NEAR(moved[2] - moved[0], 0.6f, 0.021f) << "and no drift along the chain";
  EXPECT_NEAR(lit[0], 0.5f, 0.03f) << "a lamp turns as its gate's cascade runs";
  EXPECT_NEAR(lit[1], 0.8f, 0.03f);
  EXPECT_NEAR(bannerAt, 1.2f, 0.03f) << "the last gate's cascade plus the banner's own duration";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(child(gates[i]).transform().localPosition().y, -2) << gates[i];

  EXPECT_EQ(log.count(engine::LogType::Error), 3) << "one error per broken reference, the level plays on";
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Chain(Clone)/Lamp2: ruvemoto.ReactionMaterials.meshRenderer: is not set"));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Chain(Clone)/Walker: ruvemoto.ReactionEnemy.enemy: is not set"));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Chain(Clone)/Gate2: ruvemoto.ReactionProp.cascades[2]: is not set"));
}
