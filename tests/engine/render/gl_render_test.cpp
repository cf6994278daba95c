// Draws known scenes with the GL backend on an offscreen window and probes pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/overlay.h"
#include "engine/render/quality.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "tests/support/asset_dir.h"

namespace engine {
namespace {

class GLRender : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSettings ws;
    ws.size = {64, 96};
    ws.vsync = false;
    window = &scene.AddSystem<Window>(scene, ws);
    if (!window->isOpen()) GTEST_SKIP() << "no offscreen GL window: " << window->error();
    std::string error;
    auto backend = CreateGLRenderBackend(*window, &error);
    if (!backend) GTEST_SKIP() << "no OpenGL 3.3 core context: " << error;
    overlay = &scene.AddSystem<OverlayQueue>();
    renderer = &scene.AddSystem<RenderSystem>(scene, std::move(backend));
    GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::blue();
  }

  // Draws a frame and reads the pixel at (x, y) from the bottom left.
  Color DrawAndProbe(int x, int y) {
    renderer->CaptureNextFrame();
    scene.Frame();
    return renderer->lastCapture().At(x, y);
  }

  Scene scene;
  Window* window = nullptr;
  OverlayQueue* overlay = nullptr;
  RenderSystem* renderer = nullptr;
  Camera* camera = nullptr;
};

// A pixel to read and the colour it should have.
struct Probe {
  const char* name;
  int x, y;
  Color want;
};

void ExpectColor(const Color& got, const Color& want, float tolerance = 0.06f) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
}

TEST_F(GLRender, DrawsTheSceneAndOverlayWhereTheyBelong) {
  auto red = std::make_shared<Material>(Shader::Find("Stretchy/Unlit"));
  red->setColor(Color::red());
  GameObject& box = CreatePrimitive(scene, PrimitiveType::Box, red);
  box.transform().setPosition({0, 0, 3});
  // A green quad over the bottom-left 10 x 10 pixels.
  OverlayBatch batch;
  const Color green = Color::green();
  batch.vertices = {{{0, 0, 0}, green}, {{10, 0, 0}, green}, {{10, 10, 0}, green}, {{0, 10, 0}, green}};
  batch.indices = {0, 1, 2, 0, 2, 3};

  overlay->Submit(batch);
  renderer->CaptureNextFrame();
  scene.Frame();
  ASSERT_EQ(renderer->screenSize(), Vector2Int(64, 96));
  ASSERT_EQ(renderer->lastCapture().width, 64);

  const Probe probes[] = {
      {"box in the middle", 32, 48, Color::red()},
      {"background above", 32, 90, Color::blue()},
      {"overlay bottom left", 4, 4, Color::green()},
      {"background right of the overlay", 20, 4, Color::blue()},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    ExpectColor(renderer->lastCapture().At(p.x, p.y), p.want);
  }
}

TEST_F(GLRender, LitSurfacesFollowTheLightAndScreenColour) {
  GameObject& sun = scene.CreateGameObject("Sun");
  sun.transform().setRotation(Quat::Euler(0, 0, 0));  // shining along +z, into the view
  sun.AddComponent<Light>().intensity = 1;
  RenderSettings& settings = scene.CreateGameObject("Settings").AddComponent<RenderSettings>();
  settings.ambientSkyColor = Color::black();
  settings.reflectionIntensity = 0;
  auto lit = CreateLitMaterial(Color::white());
  lit->SetFloat("_Glossiness", 0);
  GameObject& quad = CreatePrimitive(scene, PrimitiveType::Quad, lit);
  quad.transform().setPosition({0, 0, 1});
  quad.transform().setLocalScale({4, 4, 1});

  ExpectColor(DrawAndProbe(32, 48), Color::white(), 0.08f);

  // Lit from behind: only the ambient (black) remains.
  sun.transform().setRotation(Quat::Euler(0, 180, 0));
  ExpectColor(DrawAndProbe(32, 48), Color::black(), 0.08f);

  // A search light straight at the quad lights it in its colour.
  auto& m = *quad.GetComponent<MeshRenderer>()->material();
  m.SetVectorArray("_SpotLightPositions", {{0, 0, 0, 0}});
  m.SetVectorArray("_SpotLightDirections", {{0, 0, 1, 0}});
  m.SetFloatArray("_SpotLightConeCoses", {0.9f});
  m.SetFloatArray("_SpotLightPenumbraCoses", {0.8f});
  m.SetFloatArray("_SpotLightIntensities", {1});
  m.SetColorArray("_SpotLightColors", {Color::green()});
  ExpectColor(DrawAndProbe(32, 48), Color::green(), 0.08f);

  // The screen colour replaces the lit colour by its alpha.
  m.SetColor("_ScreenColor", {1, 0, 0, 1});
  const Color tinted = DrawAndProbe(32, 48);
  EXPECT_GT(tinted.r, 0.5f);
  EXPECT_LT(tinted.g, 0.05f);
}

// A box off the left edge of the view, lit from behind the camera at a slant, throws its shadow
// onto the wall in view; the active preset's map size, cascades and distance decide it.
// The stage of the shadow tests: a white wall in view, a box before it, a sun behind the camera.
struct ShadowStage {
  Light& light;
  GameObject& box;
};
ShadowStage BuildShadowStage(Scene& scene) {
  GameObject& sun = scene.CreateGameObject("Sun");
  sun.transform().setRotation(Quat::Euler(0, 30, 0));
  Light& light = sun.AddComponent<Light>();
  light.shadowStrength = 1;
  RenderSettings& settings = scene.CreateGameObject("Settings").AddComponent<RenderSettings>();
  settings.ambientSkyColor = Color::black();
  settings.reflectionIntensity = 0;
  auto lit = CreateLitMaterial(Color::white());
  lit->SetFloat("_Glossiness", 0);
  GameObject& wall = CreatePrimitive(scene, PrimitiveType::Quad, lit);
  wall.transform().setPosition({0, 0, 5});
  wall.transform().setLocalScale({20, 20, 1});
  GameObject& box = CreatePrimitive(scene, PrimitiveType::Box, lit);
  box.transform().setPosition({-1, 0, 2});  // its shadow's centre at 44 px of 64 on the wall
  box.transform().setLocalScale({0.6f, 0.6f, 0.6f});
  return {light, box};
}

TEST_F(GLRender, TheSunCastsTheShadowOfWhatStandsInItsWay) {
  Light& light = BuildShadowStage(scene).light;

  struct Case {
    int resolution, cascades;
    float distance;
    bool shadowed;
  };
  for (const Case& c : {Case{1024, 1, 64, true}, Case{2048, 2, 256, true}, Case{512, 4, 64, true},
                        Case{1024, 1, 0, false}, Case{1024, 1, 1.5f, false}}) {
    SCOPED_TRACE(std::to_string(c.resolution) + " px, " + std::to_string(c.cascades) + " cascades, distance " +
                 std::to_string(c.distance));
    auto preset = std::make_shared<QualityPreset>(c.resolution);
    preset->shadowCascadeCount = c.cascades;
    preset->shadowDistance = c.distance;
    renderer->setActiveQuality(preset);
    // The shadow's centre: x = -1 + 3 tan 30 on the wall, 44 px of 64; the lit wall beside it.
    const Color inShadow = DrawAndProbe(44, 48);
    const Color lit = renderer->lastCapture().At(16, 48);
    EXPECT_GT(lit.r, 0.7f);
    if (c.shadowed)
      EXPECT_LT(inShadow.r, 0.15f);
    else
      EXPECT_GT(inShadow.r, 0.7f);
  }
  light.shadowStrength = 0;
  EXPECT_GT(DrawAndProbe(44, 48).r, 0.7f);
}

// A preset that keeps the shadow map for two frames shows a moved caster's shadow a frame late;
// one that redraws it every frame shows the move at once.
TEST_F(GLRender, AKeptShadowMapFollowsItsCasterAFrameLate) {
  GameObject& box = BuildShadowStage(scene).box;

  for (const int interval : {1, 2}) {
    SCOPED_TRACE("redrawn every " + std::to_string(interval) + " frames");
    auto preset = std::make_shared<QualityPreset>(1024);
    preset->shadowUpdateInterval = interval;
    renderer->setActiveQuality(preset);
    box.transform().setPosition({-1, 0, 2});
    EXPECT_LT(DrawAndProbe(44, 48).r, 0.15f) << "a new preset draws its map at once";
    box.transform().setPosition({-1, 30, 2});  // out of the light's way
    if (interval == 2) {
      EXPECT_LT(DrawAndProbe(44, 48).r, 0.15f) << "the map of the frame before";
    }
    EXPECT_GT(DrawAndProbe(44, 48).r, 0.7f) << "redrawn without it";
  }
}

// A see-through box shows the capture of the scene behind it: a camera drawing the red wall into
// a texture first, the box ("Stretchy/ScreenTexture") leaving itself out of that capture.
TEST_F(GLRender, ASeeThroughSurfaceShowsTheCapturedSceneBehindIt) {
  auto red = std::make_shared<Material>(Shader::Find("Stretchy/Unlit"));
  red->setColor(Color::red());
  GameObject& wall = CreatePrimitive(scene, PrimitiveType::Quad, red);
  wall.transform().setPosition({0, 0, 5});
  wall.transform().setLocalScale({1, 20, 1});  // a red band down the middle, blue either side
  auto capture = std::make_shared<RenderTexture>(64, 96);
  GameObject& captureObject = scene.CreateGameObject("Capture");
  Camera& captureCamera = captureObject.AddComponent<Camera>();
  captureCamera.depth = -1;
  captureCamera.clearFlags = CameraClearFlags::SolidColor;
  captureCamera.backgroundColor = Color::green();
  captureCamera.targetTexture = capture;
  auto glass = std::make_shared<Material>(Shader::Find("Stretchy/ScreenTexture"));
  glass->SetTexture("_SceneTexture", capture);
  GameObject& box = CreatePrimitive(scene, PrimitiveType::Box, glass);
  box.transform().setPosition({0, 0, 2});
  box.transform().setLocalScale({1, 1, 0.2f});

  // Through the box: the captured wall in the middle, the capture's green clear beside it; past
  // the box the main camera's own blue.
  for (const Probe& p : {Probe{"wall through the box", 32, 48, Color::red()},
                         Probe{"capture's clear through the box", 16, 48, Color::green()},
                         Probe{"beside the box", 4, 48, Color::blue()}}) {
    SCOPED_TRACE(p.name);
    ExpectColor(DrawAndProbe(p.x, p.y), p.want);
  }
}

// The sky fills what the opaque draws leave uncovered, and transparent draws blend over the sky.
TEST_F(GLRender, TheSkyFillsWhatOpaqueDrawsLeaveAndTransparentOnesBlendOverIt) {
  auto sky = std::make_shared<Material>(Shader::Find("Stretchy/Skybox"));
  const Color skyColour{0.2f, 0.6f, 0.2f, 1};
  sky->SetColor("_TopColor", skyColour);
  sky->SetColor("_HorizonColor", skyColour);
  sky->SetColor("_GroundColor", skyColour);
  camera->clearFlags = CameraClearFlags::Skybox;
  camera->gameObject().AddComponent<Skybox>().material = sky;

  auto red = std::make_shared<Material>(Shader::Find("Stretchy/Unlit"));
  red->setColor(Color::red());
  GameObject& wall = CreatePrimitive(scene, PrimitiveType::Quad, red);
  wall.transform().setPosition({-0.5f, 0, 3});  // the left half of the view
  wall.transform().setLocalScale({1, 8, 1});
  auto glass = std::make_shared<Material>(Shader::Find("Stretchy/Unlit"));
  glass->setColor({1, 1, 1, 0.5f});
  glass->setRenderQueue(3000);
  GameObject& pane = CreatePrimitive(scene, PrimitiveType::Quad, glass);
  pane.transform().setPosition({0, 0, 2});
  pane.transform().setLocalScale({4, 0.5f, 1});  // a band across the middle

  renderer->CaptureNextFrame();
  scene.Frame();
  const Probe probes[] = {
      {"wall", 10, 80, Color::red()},
      {"sky beside the wall", 54, 80, skyColour},
      {"glass over the wall", 10, 48, {1, 0.5f, 0.5f, 1}},
      {"glass over the sky", 54, 48, {0.6f, 0.8f, 0.6f, 1}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    ExpectColor(renderer->lastCapture().At(p.x, p.y), p.want);
    EXPECT_NEAR(renderer->lastCapture().At(p.x, p.y).a, 1, 0.01f) << "the screen is opaque";
  }
}

// A lit surface with a texture shows it; without one it shows its colour alone.
TEST_F(GLRender, LitSurfacesReadTheirTextureOnlyWhenTheyHaveOne) {
  RenderSettings& settings = scene.CreateGameObject("Settings").AddComponent<RenderSettings>();
  settings.ambientSkyColor = Color::white();
  settings.reflectionIntensity = 0;
  auto plain = CreateLitMaterial(Color::white());
  plain->SetFloat("_Glossiness", 0);
  auto textured = CreateLitMaterial(Color::white());
  textured->SetFloat("_Glossiness", 0);
  textured->SetTexture("_MainTex", std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{255, 0, 0, 255}));
  GameObject& left = CreatePrimitive(scene, PrimitiveType::Quad, textured);
  left.transform().setPosition({-0.5f, 0, 1});
  GameObject& right = CreatePrimitive(scene, PrimitiveType::Quad, plain);
  right.transform().setPosition({0.5f, 0, 1});
  ExpectColor(DrawAndProbe(20, 48), Color::red(), 0.08f);
  ExpectColor(renderer->lastCapture().At(44, 48), Color::white(), 0.08f);
}

TEST_F(GLRender, ADissolvingSurfaceIsGoneOrWholeAtTheEndsOfItsRatioRange) {
  RenderSettings& settings = scene.CreateGameObject("Settings").AddComponent<RenderSettings>();
  settings.ambientSkyColor = Color::white();
  auto dissolve = std::make_shared<Material>(Shader::Find("Stretchy/Dissolve"));
  dissolve->setColor(Color::red());
  GameObject& quad = CreatePrimitive(scene, PrimitiveType::Quad, dissolve);
  quad.transform().setPosition({0, 0, 1});
  quad.transform().setLocalScale({4, 4, 1});
  struct Case {
    const char* what;
    bool range;  // the range a script running from 1.5 down to -2 needs
    float ratio;
    float minDrawn, maxDrawn;  // share of the view the surface still covers
  };
  const Case cases[] = {
      {"default range, 0: whole", false, 0, 0.99f, 1},
      {"default range, 1.2: gone", false, 1.2f, 0, 0.01f},
      {"script range, 1.5: gone", true, 1.5f, 0, 0.01f},
      {"script range, -2: whole", true, -2, 0.99f, 1},
      {"script range, halfway: in part", true, -0.25f, 0.1f, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.range) dissolve->SetVector("_RatioRange", {-2, 1.5f, 0, 0});
    dissolve->SetFloat("_Ratio", c.ratio);
    renderer->CaptureNextFrame();
    scene.Frame();
    int drawn = 0, all = 0;
    for (int y = 8; y < 88; y += 2)
      for (int x = 4; x < 60; x += 2, ++all) drawn += renderer->lastCapture().At(x, y).b < 0.5f ? 1 : 0;
    const float share = static_cast<float>(drawn) / static_cast<float>(all);
    EXPECT_GE(share, c.minDrawn);
    EXPECT_LE(share, c.maxDrawn);
  }
}

TEST_F(GLRender, ScreenshotIsWrittenAtItsFrame) {
  const std::filesystem::path file = testing_support::ProcessTempDir("gl_render") / "shot.png";
  std::filesystem::remove(file);
  renderer->RequestScreenshot(2, file);
  scene.Frame();
  EXPECT_FALSE(std::filesystem::exists(file));
  scene.Frame();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 50u);
  std::filesystem::remove_all(file.parent_path());
}

}  // namespace
}  // namespace engine
