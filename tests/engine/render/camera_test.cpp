#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/null_backend.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    scene.AddSystem<RenderSystem>(scene, std::make_unique<NullRenderBackend>(Vector2Int{540, 960}));
    GameObject& go = scene.CreateGameObject("Camera");
    go.setTag("MainCamera");
    go.transform().SetPositionAndRotation({1, 2, -10}, Quat::Euler(10, 20, 0));
    camera = &go.AddComponent<Camera>();
  }
  Scene scene;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  struct Case {
    const char* name;
    bool orthographic;
    Vector3 screen;  // pixels and depth
  };
  const Case cases[] = {
      {"centre", false, {270, 480, 5}},     {"bottom left", false, {0, 0, 1}},
      {"top right", false, {540, 960, 50}}, {"near plane", false, {100, 700, 0.3f}},
      {"ortho centre", true, {270, 480, 5}}, {"ortho corner", true, {10, 950, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera->orthographic = c.orthographic;
    const Vector3 world = camera->ScreenToWorldPoint(c.screen);
    const Vector3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, c.screen.x, 0.05f);
    EXPECT_NEAR(back.y, c.screen.y, 0.05f);
    EXPECT_NEAR(back.z, c.screen.z, 1e-3f);

    // The ray through the point passes through the world point, and starts on the near plane.
    const Ray ray = camera->ScreenPointToRay(Vector2(c.screen.x, c.screen.y));
    const Vector3 toPoint = world - ray.origin;
    EXPECT_LT(glm::length(glm::cross(toPoint, ray.direction)), 1e-3f * std::max(1.0f, glm::length(toPoint)));
    EXPECT_NEAR(camera->WorldToScreenPoint(ray.origin).z, camera->nearClipPlane, 1e-3f);
    const Vector3 along = camera->WorldToScreenPoint(ray.GetPoint(7));
    EXPECT_NEAR(along.x, c.screen.x, 0.05f);
    EXPECT_NEAR(along.y, c.screen.y, 0.05f);
  }
}

TEST_F(CameraTest, ConventionsOfTheScreen) {
  camera->transform().SetPositionAndRotation({0, 0, 0}, kQuaternionIdentity);
  // Straight ahead is the screen centre; +x world is right, +y world is up; z is the distance.
  const Vector3 ahead = camera->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(ahead.x, 270, 1e-3f);
  EXPECT_NEAR(ahead.y, 480, 1e-3f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
  EXPECT_GT(camera->WorldToScreenPoint({1, 0, 10}).x, 270);
  EXPECT_GT(camera->WorldToScreenPoint({0, 1, 10}).y, 480);
  // The top edge of the view is fieldOfView / 2 above the axis.
  const float top = std::tan(30 * Mathf::Deg2Rad) * 10;
  EXPECT_NEAR(camera->WorldToScreenPoint({0, top, 10}).y, 960, 0.05f);
  EXPECT_NEAR(camera->ScreenPointToRay(Vector2(270, 480)).direction.z, 1, 1e-5f);
}

// A narrow screen keeps the width of the fit aspect; a band at the bottom moves the view above it.
TEST_F(CameraTest, FitWidthAndBottomBandLayTheViewOut) {
  camera->transform().SetPositionAndRotation({0, 0, 0}, kQuaternionIdentity);
  const float halfHeight = std::tan(30 * Mathf::Deg2Rad) * 10;  // at 10 units, fieldOfView 60
  struct Case {
    const char* name;
    float fitWidthAspect, bottomBand;
    Vector3 world;
    Vector2 viewport;  // where it shows
  };
  const float fit916 = 9.0f / 16;  // the screen (540 x 960) is exactly 9:16
  const Case cases[] = {
      {"off: the top edge", 0, 0, {0, halfHeight, 10}, {0.5f, 1}},
      {"a wider fit aspect widens the view: the old edge comes in", 0.75f, 0, {halfHeight * fit916, 0, 10},
       {0.5f + 0.5f * fit916 / 0.75f, 0.5f}},
      {"a fit aspect at or under the screen's changes nothing", fit916, 0, {0, halfHeight, 10}, {0.5f, 1}},
      {"the band: the view's bottom edge sits on it", 0, 0.1f, {0, -halfHeight, 10}, {0.5f, 0.1f}},
      {"the band: the view's centre is the centre of the part above", 0, 0.1f, {0, 0, 10}, {0.5f, 0.55f}},
      {"the band: the top edge stays", 0, 0.1f, {0, halfHeight, 10}, {0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera->fitWidthAspect = c.fitWidthAspect;
    camera->bottomBand = c.bottomBand;
    const Vector3 v = camera->WorldToViewportPoint(c.world);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
    // Rays through the screen still hit what is drawn there.
    const Ray ray = camera->ViewportPointToRay({v.x, v.y, 0});
    EXPECT_LT(glm::length(glm::cross(c.world - ray.origin, ray.direction)), 1e-3f);
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  GameObject& other = scene.CreateGameObject("Other");
  other.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(scene), camera);
  camera->setEnabled(false);
  EXPECT_EQ(Camera::main(scene), nullptr);
  other.setTag("MainCamera");
  EXPECT_EQ(Camera::main(scene), other.GetComponent<Camera>());
}

TEST_F(CameraTest, TargetTextureSetsThePixelSize) {
  EXPECT_EQ(camera->pixelWidth(), 540);
  camera->targetTexture = std::make_shared<RenderTexture>(128, 64);
  EXPECT_EQ(camera->pixelWidth(), 128);
  EXPECT_EQ(camera->pixelHeight(), 64);
  EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
}

}  // namespace
}  // namespace engine
