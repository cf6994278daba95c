/*
 * Draws the fist of each hand template in a small window and saves it as a PNG with transparency.
 * It builds a scene of its own and takes the hands one at a time: copy the fist, place the camera
 * by its bounds, shoot it over black and over white, and let Matte work out colour and alpha from
 * the pair. A hand that fails is reported and skipped, and the exit code then tells that not all
 * pictures were made.
 */
#include "app/hand_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"

namespace app {

namespace {

constexpr int kSize = 256;  // pixels of a picture

// The picture seen over black and over white gives each pixel's coverage: a covered pixel looks
// the same over both, a clear one differs by the full step.
std::vector<std::uint8_t> Matte(const engine::RenderSystem::Capture& black, const engine::RenderSystem::Capture& white) {
  // Both shots must have the same size, which the caller checks. Over black a pixel shows colour
  // times alpha; over white it shows the same plus 255 times (1 - alpha). With 100 over black and
  // 151 over white the step is 51/255 = 0.2, so alpha is 0.8, stored as 204, and the colour is 100
  // / 0.8 = 125.
  std::vector<std::uint8_t> rgba(black.rgba.size());
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    float diff = 0;
    // The channel with the largest step decides, so alpha is the lowest of the three estimates.
    for (int c = 0; c < 3; ++c) diff = std::max(diff, (white.rgba[i + c] - black.rgba[i + c]) / 255.0f);
    const float alpha = std::clamp(1.0f - diff, 0.0f, 1.0f);
    // A clear pixel is set to black, as its alpha of 0 cannot be divided by. The cap is needed
    // because alpha comes from one channel and divides the others: at alpha 1/255 a channel value
    // of 2 would give 510.
    for (int c = 0; c < 3; ++c)
      rgba[i + c] = alpha > 0 ? static_cast<std::uint8_t>(std::min(255.0f, std::round(black.rgba[i + c] / alpha))) : 0;
    rgba[i + 3] = static_cast<std::uint8_t>(std::round(alpha * 255.0f));
  }
  return rgba;
}

engine::Bounds RendererBounds(engine::GameObject& root) {
  engine::Bounds all;
  bool any = false;
  for (engine::Renderer* r : root.GetComponentsInChildren<engine::Renderer>()) {
    if (any) {
      all.Encapsulate(r->bounds());
    } else {
      // The first box is assigned and not merged, so whatever the default box covers stays out of
      // the union.
      all = r->bounds();
      any = true;
    }
  }
  // Without a renderer a small box at the root's position takes over, so the caller still has
  // something to aim at.
  return any ? all : engine::Bounds(root.transform().position(), engine::Vector3(0.3f));
}

}  // namespace

int RenderHandPictures(const std::filesystem::path& assetRoot, const std::filesystem::path& outDir, std::ostream& out,
                       std::ostream& err) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a missing folder gives an empty walk and no exception, which ends in the
  // message below.
  for (const auto& entry : std::filesystem::directory_iterator(assetRoot / "Hands", ec))
    if (entry.path().extension() == ".prefab") names.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting gives the same order of work and log lines on each
  // run.
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    err << "stretchy: no hand templates under " << (assetRoot / "Hands") << "\n";
    return 1;
  }

  RegisterAllTypes();
  engine::Scene scene;
  scene.time().setClock(std::make_unique<engine::FixedStepClock>(1.0 / 60));
  engine::WindowSettings settings;
  settings.size = {kSize, kSize};
  settings.resizable = false;
  // One pixel per window unit keeps the capture at kSize on a high-density screen too.
  settings.highDpi = false;
  settings.vsync = false;
  auto& window = scene.AddSystem<engine::Window>(scene, settings);
  if (!window.isOpen()) {
    err << "stretchy: cannot open a window: " << window.error() << " (on a server set SDL_VIDEODRIVER=offscreen)\n";
    return 1;
  }
  auto& resources = scene.AddSystem<engine::Resources>(assetRoot);
  auto& physics = scene.AddSystem<engine::PhysicsWorld>(scene);
  engine::LoadPhysicsSettings(resources, &physics);
  std::string error;
  auto backend = engine::CreateGLRenderBackend(window, &error);
  if (!backend) {
    err << "stretchy: cannot start OpenGL: " << error << "\n";
    return 1;
  }
  auto& renderer = scene.AddSystem<engine::RenderSystem>(scene, std::move(backend));

  engine::GameObject& cameraObject = scene.CreateGameObject("PictureCamera");
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.clearFlags = engine::CameraClearFlags::SolidColor;
  camera.fieldOfView = 30;
  engine::GameObject& key = scene.CreateGameObject("KeyLight");
  key.transform().setEulerAngles({35, 200, 0});  // over the camera's shoulder
  key.AddComponent<engine::Light>().intensity = 1.15f;

  int written = 0;
  for (const std::string& name : names) {
    engine::GameObject* templ = resources.LoadPrefab("Hands/" + name);
    // A template that did not load and one without a Fist end in the same message.
    engine::Transform* fist = templ ? templ->transform().Find("Fist") : nullptr;
    if (!fist) {
      err << "Hands/" << name << ": no Fist object to picture\n";
      continue;
    }
    // Only the fist: the arm and the hand's behaviour stay out of the picture.
    engine::GameObject& copy = scene.Instantiate(fist->gameObject(), nullptr, false);
    // The arm has to be off before the bounds are measured, so that the camera frames the fist
    // alone.
    if (engine::Transform* arm = copy.transform().Find("Arm")) arm->gameObject().SetActive(false);
    copy.transform().setPosition({0, 0, 0});
    copy.transform().setEulerAngles({0, 0, 0});
    const engine::Bounds b = RendererBounds(copy);
    // Half the box's diagonal is the radius of a sphere that holds the box from any side. The
    // minimum keeps the camera from landing on the centre of a box without size.
    const float radius = std::max(0.05f, glm::length(b.extents));
    // A sphere of radius r just touches a view cone of half angle a at distance r / sin(a). The
    // field of 30 degrees gives a = 15, so radius 1 needs 3.86, and the 2 percent margin makes it
    // 3.94.
    const float distance = radius / std::sin(glm::radians(camera.fieldOfView * 0.5f)) * 1.02f;
    // Three-quarter view of the striking side, as an enemy would see it coming.
    const engine::Vector3 dir = glm::normalize(engine::Vector3(0.5f, 0.35f, 1.0f));
    cameraObject.transform().setPosition(b.center + dir * distance);
    cameraObject.transform().LookAt(b.center);

    engine::RenderSystem::Capture shots[2];
    for (int pass = 0; pass < 2; ++pass) {
      camera.backgroundColor = pass == 0 ? engine::Color::black() : engine::Color::white();
      // The request has to precede Frame(), as it is for the next frame. The result is copied out
      // before the second pass replaces it.
      renderer.CaptureNextFrame();
      scene.Frame();
      shots[pass] = renderer.lastCapture();
    }
    // Destroyed before any of the exits below, so a skipped hand cannot show up in the next
    // picture.
    scene.DestroyImmediate(copy);
    // Matte reads the white shot by the size of the black one, so unequal sizes must not reach it.
    if (shots[0].rgba.empty() || shots[0].rgba.size() != shots[1].rgba.size()) {
      err << "Hands/" << name << ": the renderer gave no pixels\n";
      continue;
    }
    const auto file = outDir / (name + ".png");
    if (std::string e = engine::WritePng(file, shots[0].width, shots[0].height, Matte(shots[0], shots[1])); !e.empty()) {
      err << file.string() << ": " << e << "\n";
      continue;
    }
    out << "wrote " << file.string() << "\n";
    ++written;
  }
  // One skipped hand is enough for 1, though the other pictures stay written.
  return written == static_cast<int>(names.size()) ? 0 : 1;
}

}  // namespace app
