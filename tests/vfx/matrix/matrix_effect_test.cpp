// The screen-colour kit on the null renderer: the colour over time, what is tinted, a dying
// enemy's eyes and the hand joining the tinted renderers once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/null_backend.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "game/register.h"
#include "tests/gimmicks/kit_scene.h"
#include "vfx/face/eyes.h"
#include "vfx/face/hand_material_replacer.h"
#include "vfx/face/register_face.h"
#include "vfx/matrix/matrix_effect.h"
#include "vfx/matrix/register_matrix.h"

namespace {

using engine::Color;

// Compares all four channels, alpha included, with an absolute tolerance. Nothing is clamped
// first: a channel of 2 has to be matched by 2, which the cases with a value above one rely on.
void ExpectColorNear(const Color& a, const Color& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.r, b.r, tolerance);
  EXPECT_NEAR(a.g, b.g, tolerance);
  EXPECT_NEAR(a.b, b.b, tolerance);
  EXPECT_NEAR(a.a, b.a, tolerance);
}

// The render system is a member initialiser, so it is in the scene before the constructor body
// registers the component types and creates the camera. Tests can build renderers, enemies and
// eyes as soon as the scene exists.
struct MatrixScene : kit_test::KitScene {
  engine::RenderSystem& render =
      scene.AddSystem<engine::RenderSystem>(scene, std::make_unique<engine::NullRenderBackend>());

  MatrixScene() {
    engine::RegisterRenderTypes();
    RegisterGameTypes();
    RegisterFaceTypes();
    RegisterMatrixTypes();
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.transform().setPosition({0, 0, -5});
  }
  engine::GameObject& Dormant(const std::string& name) {
    engine::GameObject& go = scene.CreateGameObject(name);
    go.SetActive(false);
    return go;
  }
  // Runs setUp while the object is still inactive, so the manager first becomes active with its
  // lists and colours already filled in. Activating it before setUp could let it start from empty
  // lists. The scene owns the returned manager.
  MatrixEffectVisualManager& Manager(const std::function<void(MatrixEffectVisualManager&)>& setUp) {
    engine::GameObject& go = Dormant("Matrix");
    auto& m = go.AddComponent<MatrixEffectVisualManager>();
    setUp(m);
    go.SetActive(true);
    return m;
  }
  static Color ScreenColorOf(engine::Renderer& r, std::size_t slot = 0) {
    return r.materials().at(slot)->GetColor("_ScreenColor");
  }
};

TEST(HsvToRgb, GivesTheHuesAndKeepsValuesAboveOne) {
  struct Case {
    float h, s, v;
    Color want;
  };
  // Cyan at half saturation keeps its lowest channel at v * (1 - s) = 1 * (1 - 0.5) = 0.5, hence
  // (0.5, 1, 1). With no saturation all three channels equal v, so v = 2 must come out as 2 and
  // not be cut to 1. Hues outside 0 to 1 wrap round: 1.25 - 1 and -0.75 + 1 both give 0.25.
  for (const Case& c : {Case{0, 1, 1, {1, 0, 0, 1}}, Case{1.0f / 3, 1, 1, {0, 1, 0, 1}}, Case{2.0f / 3, 1, 1, {0, 0, 1, 1}},
                        Case{0.5f, 0.5f, 1, {0.5f, 1, 1, 1}}, Case{0, 0, 2, {2, 2, 2, 1}}, Case{1.25f, 1, 1, HsvToRgb(0.25f, 1, 1)},
                        Case{-0.75f, 1, 1, HsvToRgb(0.25f, 1, 1)}}) {
    SCOPED_TRACE("hue " + std::to_string(c.h));
    ExpectColorNear(HsvToRgb(c.h, c.s, c.v), c.want);
  }
}

// With the cycle on the hue starts at the initial hue and turns at its speed: speed 0.5 from 0.2
// gives 0.7 one second later and 0.2 again after two; with it off the fixed colour stays.
TEST(MatrixScreenColor, CyclesTheHueOrHoldsTheFixedColour) {
  struct Case {
    bool cycle;
    double seconds;
    Color want;
  };
  const Color fixed{0.1f, 0.9f, 0.3f, 0.8f};
  for (const Case& c : {Case{true, 0, HsvToRgb(0.2f, 0.8f, 1.5f)}, Case{true, 1, HsvToRgb(0.7f, 0.8f, 1.5f)},
                        Case{true, 2, HsvToRgb(0.2f, 0.8f, 1.5f)}, Case{false, 0, fixed}, Case{false, 3, fixed}}) {
    SCOPED_TRACE(std::string(c.cycle ? "cycle" : "fixed") + " after " + std::to_string(c.seconds) + " s");
    MatrixScene s;
    // If the cycle read the game clock, these 0.5 s would already have turned the hue to 0.2 + 0.5
    // * 0.5 = 0.45 when the first case looks for 0.2.
    s.RunSeconds(0.5);  // the level starts later than the game
    engine::GameObject& wall = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box);
    MatrixEffectVisualManager& m = s.Manager([&](MatrixEffectVisualManager& m) {
      m.autoTransitionHSVEnabled = c.cycle;
      m.screenColor = fixed;
      m.transitionInitialHue = 0.2f;
      m.transitionHueSpeed = 0.5f;
      m.transitionSaturation = 0.8f;
      m.transitionValue = 1.5f;
      m.targetMeshRenderers = {engine::Ref<engine::Object>(wall)};
    });
    s.scene.Frame();  // starts: the clock of the cycle begins
    s.RunSeconds(c.seconds);
    // The tolerance still catches a small slip of the clock: 0.02 s too much turns the hue by
    // 0.01, which moves one channel by 6 * 0.01 * 0.8 * 1.5 = 0.072.
    ExpectColorNear(MatrixScene::ScreenColorOf(*wall.GetComponent<engine::Renderer>()), c.want, 2e-3f);
    EXPECT_GE(m.startTime, 0.5f);  // the cycle counts from the level's start, not the game's
  }
}

// Every material slot of every listed renderer is tinted: scenery, the enemy's body and its eye
// parts; a struck enemy's eye shows its dead material in the same frame's colour.
TEST(MatrixScreenColor, TintsEverySlotAndADyingEnemysDeadEyesAtOnce) {
  MatrixScene s;
  engine::GameObject& enemyObject = s.Dormant("Enemy");
  Enemy& enemy = enemyObject.AddComponent<Enemy>();
  enemy.look = false;
  enemy.isFreePose = true;
  auto& body = enemyObject.AddComponent<engine::SkinnedMeshRenderer>();
  body.setSharedMaterial(engine::CreateLitMaterial(Color::white()));
  enemy.mesh = engine::Ref<engine::SkinnedMeshRenderer>(body);
  // The eye hangs under the enemy and its replacer is given no enemy by hand, so autoFindEnemy has
  // to supply the one whose death swaps the material.
  engine::GameObject& eye = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Sphere, nullptr, &enemyObject.transform());
  auto& replacer = eye.AddComponent<EyeMaterialReplacer>();
  replacer.defaultMaterial = engine::CreateLitMaterial(Color::white());
  replacer.deadMaterial = engine::CreateLitMaterial(Color::black());
  replacer.autoFindEnemy = true;
  auto& cache = enemyObject.AddComponent<EnemyEyeRenderersCache>();
  cache.leftEyeWhiteMaterialReplacer = engine::Ref<engine::Object>(eye);
  cache.leftEyeWhiteRenderer = engine::Ref<engine::Object>(eye);
  enemyObject.SetActive(true);
  engine::GameObject& prop = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box);
  auto* propRenderer = prop.GetComponent<engine::Renderer>();
  // Two separate materials, so tinting the first slot alone would leave slot 1 without the colour.
  propRenderer->setSharedMaterials({engine::CreateLitMaterial(Color::red()), engine::CreateLitMaterial(Color::blue())});

  MatrixEffectVisualManager& m = s.Manager([&](MatrixEffectVisualManager& m) {
    // A moving colour makes the last check strict: a tint left over from an earlier frame no
    // longer equals ColorAt for the current time.
    m.autoTransitionHSVEnabled = true;
    m.transitionHueSpeed = 0.25f;
    m.enemies = {engine::Ref<engine::Object>(enemy)};
    m.enemyEyeRenderersCaches = {engine::Ref<engine::Object>(cache)};
    m.targetMeshRenderers = {engine::Ref<engine::Object>(prop)};
  });
  s.RunSeconds(0.2);
  ASSERT_EQ(m.targetRenderers.size(), 3u);  // the prop, the body, the one eye part
  const Color now = m.ColorAt(s.scene.time().time());
  ExpectColorNear(MatrixScene::ScreenColorOf(*propRenderer, 0), now);
  ExpectColorNear(MatrixScene::ScreenColorOf(*propRenderer, 1), now);
  ExpectColorNear(MatrixScene::ScreenColorOf(body), now);

  // One frame has to do both steps in order: the replacer puts the dead material on the eye, then
  // the manager tints what the renderer holds. A manager that ran first, or that kept the material
  // found at the start, would leave the dead one without this frame's colour.
  enemy.killed = true;
  s.scene.Frame();
  engine::Renderer& eyeRenderer = *eye.GetComponent<engine::Renderer>();
  EXPECT_EQ(eyeRenderer.sharedMaterial()->color(), Color::black());
  ExpectColorNear(eyeRenderer.sharedMaterial()->GetColor("_ScreenColor"), m.ColorAt(s.scene.time().time()));
}

// The hand's and arm's renderers join once, on the first frame the hand is known, although the
// look for them runs every frame.
TEST(MatrixScreenColor, AddsTheHandAndArmOnceTheHandExists) {
  MatrixScene s;
  engine::GameObject& replacerObject = s.Dormant("HandStyle");
  auto& replacer = replacerObject.AddComponent<HandMaterialReplacer>();
  replacer.replaceHandMaterialsEnabled = false;
  replacerObject.SetActive(true);
  MatrixEffectVisualManager& m = s.Manager([&](MatrixEffectVisualManager& m) {
    m.screenColor = {1, 0, 1, 1};
    m.handMaterialReplacer = engine::Ref<engine::Object>(replacer);
  });
  s.RunSeconds(0.1);
  EXPECT_FALSE(m.isAccessedHand);
  EXPECT_TRUE(m.targetRenderers.empty());

  Hand& hand = s.scene.CreateGameObject("Hand").AddComponent<Hand>();
  engine::GameObject& fist = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Sphere, nullptr, &hand.transform());
  engine::GameObject& arm = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Cylinder, nullptr, &hand.transform());
  // Both lists are filled before the next frame, because the joining happens on the first frame
  // that finds the hand; renderers added after that would be left out.
  hand.handRenderers.emplace_back(*fist.GetComponent<engine::Renderer>());
  hand.armRenderers.emplace_back(*arm.GetComponent<engine::Renderer>());
  s.RunSeconds(0.2);
  EXPECT_TRUE(m.isAccessedHand);
  // Joining again on later frames would add two more entries each time, so a size of 2 after 0.2 s
  // shows that it happened once. The hand's renderers come before the arm's.
  ASSERT_EQ(m.targetRenderers.size(), 2u);
  EXPECT_EQ(m.targetRenderers[0].get(), fist.GetComponent<engine::Renderer>());
  EXPECT_EQ(m.targetRenderers[1].get(), arm.GetComponent<engine::Renderer>());
  ExpectColorNear(MatrixScene::ScreenColorOf(*arm.GetComponent<engine::Renderer>()), {1, 0, 1, 1});
}

}  // namespace
