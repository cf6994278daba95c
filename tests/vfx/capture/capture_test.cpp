// The scene-capture kit on the null renderer: what the capture camera follows and draws, which
// materials get its texture, the box round an enemy and a double that follows an enemy's bones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/null_backend.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/register.h"
#include "tests/gimmicks/kit_scene.h"
#include "vfx/capture/enemy_doubles.h"
#include "vfx/capture/register_capture.h"
#include "vfx/capture/scene_capture.h"

namespace {

using engine::Vector3;

struct CaptureScene : kit_test::KitScene {
  engine::RenderSystem& render =
      scene.AddSystem<engine::RenderSystem>(scene, std::make_unique<engine::NullRenderBackend>());
  engine::Camera* main = nullptr;

  CaptureScene() {
    engine::RegisterRenderTypes();
    RegisterGameTypes();
    RegisterCaptureTypes();
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    main = &cam.AddComponent<engine::Camera>();
    cam.transform().setPosition({0, 1, -5});
  }
  engine::NullRenderBackend& backend() { return *render.nullBackend(); }

  // An enemy whose body is a unit box drawn by a skinned renderer with no bones, at `position`
  // with `scale`; it never runs a life of its own.
  Enemy& MakeEnemy(const std::string& name, Vector3 position, Vector3 scale = {1, 1, 1},
                   engine::Transform* parent = nullptr) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    go.transform().setPosition(position);
    Enemy& e = go.AddComponent<Enemy>();
    e.look = false;
    e.isFreePose = true;
    engine::GameObject& model = scene.CreateGameObject("Model", &go.transform());
    model.transform().setLocalScale(scale);
    auto& body = model.AddComponent<engine::SkinnedMeshRenderer>();
    body.sharedMesh = engine::SharedPrimitiveMesh(engine::PrimitiveType::Box);
    body.setSharedMaterial(engine::CreateLitMaterial(engine::Color::white()));
    e.mesh = engine::Ref<engine::SkinnedMeshRenderer>(body);
    return e;
  }

  // An object that wakes once `Activate` is called, after the test has set its fields.
  engine::GameObject& Dormant(const std::string& name) {
    engine::GameObject& go = scene.CreateGameObject(name);
    go.SetActive(false);
    return go;
  }

  CaptureSceneCamera& MakeCapture() {
    engine::GameObject& go = Dormant("Capture");
    auto& cam = go.AddComponent<engine::Camera>();
    cam.depth = -1;
    cam.targetTexture = std::make_shared<engine::RenderTexture>(16, 16);
    auto& sky = go.AddComponent<engine::Skybox>();
    auto& capture = go.AddComponent<CaptureSceneCamera>();
    capture.selfCamera = engine::Ref<engine::Object>(cam);
    capture.skybox = engine::Ref<engine::Object>(sky);
    go.SetActive(true);
    return capture;
  }
};

// The capture camera stands where the main camera stands, with its lens and sky, and draws into a
// texture of the screen's size; rotating the device recreates it at the new size, and the
// enemies' materials read it from the next frame, a swapped death material too.
TEST(SceneCapture, FollowsTheMainCameraAndKeepsItsTextureAtScreenSize) {
  CaptureScene s;
  Enemy& enemy = s.MakeEnemy("Enemy", {0, 0, 2});
  engine::GameObject& root = s.scene.CreateGameObject("Enemies");
  enemy.transform().SetParent(&root.transform());
  Enemy& hidden = s.MakeEnemy("Hidden", {1, 0, 2}, {1, 1, 1}, &root.transform());
  hidden.gameObject().SetActive(false);
  engine::GameObject& prop = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box);
  prop.transform().setPosition({-2, 0, 3});
  auto skyMaterial = engine::CreateSkyMaterial(engine::Color::blue(), engine::Color::white(), engine::Color::black());
  s.main->gameObject().AddComponent<engine::Skybox>().material = skyMaterial;

  CaptureSceneCamera& capture = s.MakeCapture();
  engine::GameObject& attachObject = s.Dormant("Attach");
  auto& attach = attachObject.AddComponent<AttachSceneTextureToEnemy>();
  attach.captureSceneCamera = engine::Ref<engine::Object>(capture);
  attach.enemiesRoot = engine::Ref<engine::Object>(root);
  attach.needsAttachMeshRenderers = {engine::Ref<engine::Object>(prop)};
  attachObject.SetActive(true);
  s.scene.Frame();

  const std::shared_ptr<engine::RenderTexture> texture = capture.RenderTexture();
  ASSERT_EQ(attach.enemies.size(), 1u);  // the inactive enemy is left out
  EXPECT_EQ(texture->width(), 540);
  EXPECT_EQ(texture->height(), 960);

  s.main->transform().SetPositionAndRotation({1, 2, -4}, engine::Quat::Euler(10, 20, 0));
  s.main->fieldOfView = 40;
  s.main->nearClipPlane = 0.5f;
  s.main->farClipPlane = 80;
  s.scene.Frame();
  const engine::Camera& self = *capture.gameObject().GetComponent<engine::Camera>();
  kit_test::ExpectVectorNear(self.transform().position(), {1, 2, -4}, 1e-5f);
  EXPECT_NEAR(glm::dot(self.transform().rotation(), engine::Quat::Euler(10, 20, 0)), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(self.fieldOfView, 40);
  EXPECT_FLOAT_EQ(self.nearClipPlane, 0.5f);
  EXPECT_FLOAT_EQ(self.farClipPlane, 80);
  EXPECT_EQ(capture.gameObject().GetComponent<engine::Skybox>()->material, skyMaterial);

  // The device turns: the next frame's capture is the new size and the enemy reads it.
  s.backend().setScreenSize({960, 540});
  auto deathMaterial = engine::CreateLitMaterial(engine::Color::red());
  enemy.Mesh()->setSharedMaterial(deathMaterial);
  s.scene.Frame();
  EXPECT_EQ(texture->width(), 960);
  EXPECT_EQ(texture->height(), 540);
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_EQ(enemy.Mesh()->material()->GetTexture("_SceneTexture"), texture);
  EXPECT_EQ(prop.GetComponent<engine::Renderer>()->material()->GetTexture("_SceneTexture"), texture);
  EXPECT_FALSE(hidden.Mesh()->sharedMaterial()->HasProperty("_SceneTexture"));

  // The capture view draws the scene but not the materials that show the capture itself.
  const auto& views = s.backend().lastViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].target, texture);
  bool enemyInCapture = false, enemyInMain = false;
  for (const auto& d : views[0].items) enemyInCapture |= d.renderer == enemy.Mesh();
  for (const auto& d : views[1].items) enemyInMain |= d.renderer == enemy.Mesh();
  EXPECT_FALSE(enemyInCapture);
  EXPECT_TRUE(enemyInMain);
}

// The box's corners are the enemy body's bounds, each half size scaled by the expander per axis,
// in the corner order of the box's triangles; it follows the body as it moves.
TEST(PlaneCoveringEnemyBox, WrapsTheBodyScaledPerAxis) {
  struct Case {
    Vector3 expander;
    Vector3 wantCorner0, wantCorner7;  // (-, +, -) and (+, -, +)
  };
  // The body: a unit box at (1, 2, 3) scaled (2, 4, 6), so half sizes (1, 2, 3).
  for (const Case& c : {Case{{1, 1, 1}, {0, 4, 0}, {2, 0, 6}}, Case{{1.2f, 1, 1.2f}, {-0.2f, 4, -0.6f}, {2.2f, 0, 6.6f}},
                        Case{{0, 0, 0}, {1, 2, 3}, {1, 2, 3}}}) {
    CaptureScene s;
    Enemy& enemy = s.MakeEnemy("Enemy", {1, 2, 3}, {2, 4, 6});
    engine::GameObject& boxObject = s.Dormant("Cover");
    boxObject.AddComponent<engine::MeshFilter>();
    boxObject.AddComponent<engine::MeshRenderer>().setSharedMaterial(engine::CreateLitMaterial(engine::Color::white()));
    auto& cover = boxObject.AddComponent<PlaneCoveringEnemy>();
    cover.targetEnemy = engine::Ref<engine::Object>(enemy);
    cover.boundsExpander = c.expander;
    boxObject.SetActive(true);
    s.scene.Frame();

    const std::shared_ptr<engine::Mesh> mesh = boxObject.GetComponent<engine::MeshFilter>()->mesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount(), 8);
    EXPECT_EQ(mesh->triangleCount(), 12);
    kit_test::ExpectVectorNear(mesh->vertices()[0], c.wantCorner0, 1e-5f);
    kit_test::ExpectVectorNear(mesh->vertices()[7], c.wantCorner7, 1e-5f);
    kit_test::ExpectVectorNear(mesh->bounds().center, {1, 2, 3}, 1e-5f);
    kit_test::ExpectVectorNear(mesh->bounds().extents, Vector3(1, 2, 3) * c.expander, 1e-5f);

    enemy.transform().setPosition({1, 5, 3});
    s.scene.Frame();
    kit_test::ExpectVectorNear(mesh->vertices()[0], c.wantCorner0 + Vector3(0, 3, 0), 1e-5f);
  }
}

// A double of a two-bone enemy with one bone the enemy lacks and no physics left: matched bones
// copy the enemy's local placement every frame, the unmatched bone keeps its pose, and nothing of
// the double can be struck.
TEST(EnemyDouble, FollowsMatchedBonesAndCannotBeStruck) {
  CaptureScene s;
  Enemy& enemy = s.MakeEnemy("Enemy", {0, 0, 0});
  engine::GameObject& pelvis = s.scene.CreateGameObject("Pelvis", &enemy.transform());
  engine::GameObject& head = s.scene.CreateGameObject("Head", &pelvis.transform());
  head.transform().setLocalPosition({0, 1, 0});

  engine::GameObject& stand = s.scene.CreateGameObject("Stand");
  stand.transform().setPosition({5, 0, 0});
  engine::GameObject& twin = s.scene.CreateGameObject("Enemy", &stand.transform());
  engine::GameObject& twinPelvis = s.scene.CreateGameObject("Pelvis", &twin.transform());
  auto& pelvisBody = twinPelvis.AddComponent<engine::Rigidbody>();
  pelvisBody.setIsKinematic(true);
  twinPelvis.AddComponent<engine::BoxCollider>();
  engine::GameObject& twinHead = s.scene.CreateGameObject("Head", &twinPelvis.transform());
  twinHead.AddComponent<engine::SphereCollider>();
  twinHead.AddComponent<engine::Rigidbody>();
  twinHead.AddComponent<engine::CharacterJoint>();
  engine::GameObject& tail = s.scene.CreateGameObject("Tail", &twinPelvis.transform());
  tail.transform().setLocalPosition({0, -0.5f, -0.5f});

  engine::GameObject& syncObject = s.Dormant("Sync");
  auto& sync = syncObject.AddComponent<EnemyTransformSynchronizer>();
  sync.targetEnemy = engine::Ref<engine::Object>(enemy);
  sync.ownEnemy = engine::Ref<engine::Object>(twin);
  syncObject.SetActive(true);
  s.scene.Frame();

  EXPECT_EQ(twin.GetComponentsInChildren<engine::Joint>(true).size(), 0u);
  EXPECT_EQ(twin.GetComponentsInChildren<engine::Rigidbody>(true).size(), 0u);
  EXPECT_EQ(twin.GetComponentsInChildren<engine::Collider>(true).size(), 0u);
  EXPECT_EQ(sync.transformsPairs.size(), 4u);  // enemy, model, pelvis, head
  EXPECT_EQ(sync.ownEnemyChildrenTransforms.size(), 4u);

  // The enemy is thrown about: the double follows at its own stand, the tail stays put.
  enemy.transform().setLocalPosition({0, 0.5f, 1});
  pelvis.transform().setLocalRotation(engine::Quat::Euler(0, 0, 90));
  head.transform().setLocalPosition({0.2f, 1.1f, 0});
  s.scene.Frame();
  kit_test::ExpectVectorNear(twin.transform().position(), {5, 0.5f, 1}, 1e-5f);
  EXPECT_NEAR(glm::dot(twinPelvis.transform().localRotation(), engine::Quat::Euler(0, 0, 90)), 1.0f, 1e-5f);
  kit_test::ExpectVectorNear(twinHead.transform().localPosition(), {0.2f, 1.1f, 0}, 1e-5f);
  kit_test::ExpectVectorNear(tail.transform().localPosition(), {0, -0.5f, -0.5f}, 1e-6f);
  EXPECT_FALSE(s.world.Raycast(twinHead.transform().position() + Vector3(0, 0, -3), {0, 0, 1}, 6));
}

}  // namespace
