// The search-light kit on the null renderer: how a lamp turns and stretches towards the aim, and
// what the manager writes to the lit materials and the cones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/null_backend.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/player/player.h"
#include "game/register.h"
#include "tests/gimmicks/kit_scene.h"
#include "vfx/face/eyes.h"
#include "vfx/face/register_face.h"
#include "vfx/lights/register_lights.h"
#include "vfx/lights/search_light.h"

namespace {

using engine::Vector3;

float AngleBetween(const Vector3& a, const Vector3& b) {
  return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
}

struct LightScene : kit_test::KitScene {
  engine::RenderSystem& render =
      scene.AddSystem<engine::RenderSystem>(scene, std::make_unique<engine::NullRenderBackend>());
  engine::GameObject& camera = scene.CreateGameObject("Main Camera");
  Player* player = nullptr;
  engine::Transform* aim = nullptr;
  std::shared_ptr<engine::Material> coneMaterial = engine::CreateLitMaterial(engine::Color::white());

  LightScene() {
    engine::RegisterRenderTypes();
    RegisterGameTypes();
    RegisterFaceTypes();
    RegisterLightsTypes();
    camera.setTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.transform().setPosition({0, 0, -5});
    engine::GameObject& p = scene.CreateGameObject("Player");
    player = &p.AddComponent<Player>();
    aim = &scene.CreateGameObject("Target", &p.transform()).transform();
    player->target = engine::Ref<engine::Transform>(*aim);
  }

  engine::GameObject& Dormant(const std::string& name) {
    engine::GameObject& go = scene.CreateGameObject(name);
    go.SetActive(false);
    return go;
  }

  // A lamp at `at` looking along +z: head, stretch and cone (its far end 1 ahead at scale 1).
  SearchLight& MakeLamp(const std::string& name, Vector3 at) {
    engine::GameObject& go = Dormant(name);
    go.transform().setPosition(at);
    engine::GameObject& head = scene.CreateGameObject("Head", &go.transform());
    engine::GameObject& stretch = scene.CreateGameObject("Scale", &head.transform());
    engine::GameObject& cone = engine::CreatePrimitive(scene, engine::PrimitiveType::Cone, coneMaterial, &stretch.transform());
    engine::GameObject& bottom = scene.CreateGameObject("Bottom", &stretch.transform());
    bottom.transform().setLocalPosition({0, 0, 1});
    auto& lamp = go.AddComponent<SearchLight>();
    lamp.player = engine::Ref<engine::Object>(*player);
    lamp.rotationAnchor = engine::Ref<engine::Object>(head);
    lamp.scaleAnchor = engine::Ref<engine::Object>(stretch);
    lamp.spotBottomAnchor = engine::Ref<engine::Object>(bottom);
    lamp.spotLightConeEffectRenderer = engine::Ref<engine::Object>(cone);
    lamp.lookRagdollPartsEnabled = true;
    go.SetActive(true);
    return lamp;
  }
  engine::Transform& Head(SearchLight& lamp) { return *lamp.transform().Find("Head"); }
  engine::Transform& Stretch(SearchLight& lamp) { return *lamp.transform().Find("Head/Scale"); }
};

// With isJump the lamp points exactly at its goal; otherwise each update closes the rate's
// fraction of the remaining angle (10 % by default).
TEST(SearchLightAim, TurnsByItsRateOrJumpsToTheGoal) {
  struct Case {
    bool jump;
    float rate;
    int updates;
    float wantRemainingShare;
  };
  for (const Case& c : {Case{true, 0.1f, 1, 0}, Case{false, 0.1f, 1, 0.9f}, Case{false, 0.1f, 2, 0.81f},
                        Case{false, 0.5f, 1, 0.5f}, Case{false, 0, 3, 1}}) {
    SCOPED_TRACE(std::string(c.jump ? "jump" : "turn") + " rate " + std::to_string(c.rate));
    LightScene s;
    SearchLight& lamp = s.MakeLamp("Lamp", {0, 0, 0});
    lamp.rotationSlerpRate = c.rate;
    s.aim->setPosition({4, 0, 4});  // 45 degrees to the right of the lamp's forward
    const float before = AngleBetween(s.Head(lamp).forward(), {1, 0, 1});
    for (int i = 0; i < c.updates; ++i) lamp.UpdateStates(c.jump);
    EXPECT_NEAR(AngleBetween(s.Head(lamp).forward(), {1, 0, 1}), before * c.wantRemainingShare, 0.05f);
    EXPECT_NEAR(glm::length(lamp.SpotLightDirection()), 1.0f, 1e-5f);
  }
}

// The cone stretches to reach the aim: scale max(d, min) / min, never below 1, d being the aim's
// distance from the cone's far end.
TEST(SearchLightAim, StretchesTheConeToTheTarget) {
  struct Case {
    float bottomToAim, minDistance, wantScale;
  };
  for (const Case& c : {Case{3, 1, 3}, Case{0.5f, 1, 1}, Case{3, 2, 1.5f}, Case{1, 0, 1000}}) {
    SCOPED_TRACE("aim " + std::to_string(c.bottomToAim) + " from the far end, min " + std::to_string(c.minDistance));
    LightScene s;
    SearchLight& lamp = s.MakeLamp("Lamp", {0, 0, 0});
    lamp.minDistanceForAutoScale = c.minDistance;
    s.aim->setPosition({0, 0, 1 + c.bottomToAim});  // straight ahead: the far end is at z = 1
    lamp.UpdateStates(true);
    kit_test::ExpectVectorNear(s.Stretch(lamp).localScale(), Vector3(c.wantScale), 1e-3f);
  }
}

// Without lookRagdollPartsEnabled the lamp lights the scenery the camera sees behind the aim
// target, with it the target itself.
TEST(SearchLightAim, LooksAtTheSceneryBehindTheTargetUnlessToldOtherwise) {
  for (bool atTarget : {false, true}) {
    SCOPED_TRACE(atTarget ? "at the target" : "behind the target");
    LightScene s;
    engine::GameObject& wall = s.scene.CreateGameObject("Wall");
    wall.transform().setPosition({0, 0, 10});
    wall.AddComponent<engine::BoxCollider>().setSize({20, 20, 1});
    SearchLight& lamp = s.MakeLamp("Lamp", {-3, 0, 0});
    lamp.lookRagdollPartsEnabled = atTarget;
    s.aim->setPosition({0, 1, 0});  // on the line from the camera (0, 0, -5) to (0, 2.9, 9.5) on the wall
    s.scene.Frame();  // the wall's collider enters the world
    lamp.UpdateStates(true);
    const Vector3 goal = atTarget ? Vector3(0, 1, 0) : Vector3(0, 1 + 9.5f / 5, 9.5f);
    EXPECT_LT(AngleBetween(s.Head(lamp).forward(), goal - Vector3(-3, 0, 0)), 0.1f);
  }
}

// Each frame the manager writes one element per lamp, in list order, to every lit renderer's own
// material (scenery, enemy bodies, eyes) and the lamp's colour to its own copy of the cone's
// material; a lit renderer destroyed since is skipped, one made later is not lit.
TEST(SearchLightManager, WritesEveryLampToEveryLitMaterial) {
  LightScene s;
  SearchLight& warm = s.MakeLamp("Warm", {-2, 3, 0});
  warm.spotLightColor = {1, 0.8f, 0.5f, 1};
  warm.spotLightIntensity = 2;
  warm.coneCos = 0.95f;
  warm.penumbraCos = 0.9f;
  SearchLight& cold = s.MakeLamp("Cold", {2, 3, 0});
  cold.spotLightColor = {0.4f, 0.6f, 1, 1};
  cold.coneCos = 0.97f;
  cold.penumbraCos = 0.93f;
  s.aim->setPosition({0, 0, 4});

  engine::GameObject& floor = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Plane);
  engine::GameObject& crate = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box);
  engine::GameObject& enemyObject = s.scene.CreateGameObject("Enemy");
  Enemy& enemy = enemyObject.AddComponent<Enemy>();
  enemy.look = false;
  enemy.isFreePose = true;
  auto& body = enemyObject.AddComponent<engine::SkinnedMeshRenderer>();
  body.setSharedMaterial(engine::CreateLitMaterial(engine::Color::white()));
  enemy.mesh = engine::Ref<engine::SkinnedMeshRenderer>(body);
  engine::GameObject& eye = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Sphere);
  engine::GameObject& cacheObject = s.Dormant("Eyes");
  auto& cache = cacheObject.AddComponent<EnemyEyeRenderersCache>();
  cache.leftEyeWhiteRenderer = engine::Ref<engine::Object>(eye);
  cacheObject.SetActive(true);

  engine::GameObject& managerObject = s.Dormant("Manager");
  auto& manager = managerObject.AddComponent<SearchLightVisualManager>();
  manager.searchLights = {engine::Ref<engine::Object>(warm), engine::Ref<engine::Object>(cold)};
  manager.targetMeshRenderers = {engine::Ref<engine::Object>(floor), engine::Ref<engine::Object>(crate)};
  manager.enemies = {engine::Ref<engine::Object>(enemy)};
  manager.enemyEyeRenderersCaches = {engine::Ref<engine::Object>(cache)};
  managerObject.SetActive(true);
  s.scene.Destroy(crate);
  engine::GameObject& late = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box);
  s.scene.Frame();
  s.scene.Frame();

  ASSERT_EQ(manager.targetRenderers.size(), 4u);  // floor, crate, body, the one eye part
  for (engine::GameObject* lit : {&floor, &enemyObject, &eye}) {
    SCOPED_TRACE(lit->name());
    const std::shared_ptr<engine::Material> m = lit->GetComponent<engine::Renderer>()->material();
    const auto positions = m->GetVectorArray("_SpotLightPositions");
    const auto directions = m->GetVectorArray("_SpotLightDirections");
    ASSERT_EQ(positions.size(), 2u);
    ASSERT_EQ(directions.size(), 2u);
    kit_test::ExpectVectorNear(Vector3(positions[0]), {-2, 3, 0}, 1e-5f);
    kit_test::ExpectVectorNear(Vector3(positions[1]), {2, 3, 0}, 1e-5f);
    for (const engine::Vector4& d : directions) {
      EXPECT_FLOAT_EQ(d.w, 0);
      EXPECT_NEAR(glm::length(Vector3(d)), 1.0f, 1e-5f);
    }
    EXPECT_EQ(m->GetFloatArray("_SpotLightConeCoses"), (std::vector<float>{0.95f, 0.97f}));
    EXPECT_EQ(m->GetFloatArray("_SpotLightPenumbraCoses"), (std::vector<float>{0.9f, 0.93f}));
    EXPECT_EQ(m->GetFloatArray("_SpotLightIntensities"), (std::vector<float>{2, 1}));
    ASSERT_EQ(m->GetColorArray("_SpotLightColors").size(), 2u);
    EXPECT_EQ(m->GetColorArray("_SpotLightColors")[1], cold.spotLightColor);
  }
  EXPECT_FALSE(late.GetComponent<engine::Renderer>()->sharedMaterial()->HasProperty("_SpotLightPositions"));

  // One shared cone material, two colours: each lamp draws through its own copy.
  ASSERT_NE(warm.cacheMaterial, nullptr);
  ASSERT_NE(warm.cacheMaterial, cold.cacheMaterial);
  EXPECT_EQ(warm.cacheMaterial->GetColor("_SpotLightColor"), warm.spotLightColor);
  EXPECT_FLOAT_EQ(warm.cacheMaterial->GetFloat("_SpotLightIntensity"), 2);
  EXPECT_EQ(cold.cacheMaterial->GetColor("_SpotLightColor"), cold.spotLightColor);
  EXPECT_FALSE(s.coneMaterial->HasProperty("_SpotLightColor"));
}

}  // namespace
