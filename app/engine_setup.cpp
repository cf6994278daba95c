/*
 * Registers the component types and fills a scene with the systems of a run, windowed or headless.
 * InstallEngine first works out the device profile, the screenshot requests and the input script,
 * so a bad option returns before the scene has been touched. It then adds the systems one after
 * another, handing later ones what earlier ones made, and a failure there leaves the scene partly
 * built. The device profile and the haptics stay owned by `out` and reach the scene as pointers,
 * so `out` has to live as long as the scene uses them.
 */
#include "app/engine_setup.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl/sdl_audio_backend.h"
#include "engine/core/resources.h"
#include "engine/fracture/fracture.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/register.h"
#include "engine/platform/haptics_sdl.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/null_backend.h"
#include "engine/render/overlay.h"
#include "engine/render/render_system.h"
#include "engine/render/screenshot.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/locate.h"
#include "game/register.h"
#include "gimmicks/register.h"
#include "services/system_service.h"
#include "vfx/register.h"

namespace app {

namespace {

// A seed for one of the run's generators, apart from the shared one that takes --seed as it is.
std::uint32_t StreamSeed(std::uint32_t seed, std::uint32_t stream) {
  // The stream goes into the high half and the seed into the low half, so stream 1 with seed 5
  // packs to 0x100000005 and stream 2 with the same seed to 0x200000005. Multiplying by an odd
  // number modulo 2^64 keeps different inputs different, and the folding below lets both halves
  // take part in the 32-bit result.
  std::uint64_t x = (static_cast<std::uint64_t>(stream) << 32 | seed) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>(x >> 32) ^ static_cast<std::uint32_t>(x);
}

}  // namespace

void RegisterAllTypes() {
  engine::RegisterEngineTypes();
  Orvane::HyperCasual::RegisterServiceTypes();
  RegisterGameTypes();
  RegisterGimmickTypes();
  RegisterVfxTypes();
}

std::string InstallEngine(engine::Scene& scene, const Options& options, const std::filesystem::path& assetRoot,
                          EngineSetup& out) {
  // Without --device these defaults are the profile as it stands.
  const engine::DeviceProfile defaults =
      options.headless ? engine::HeadlessDeviceProfile() : engine::ReadDisplayProfile();
  out.device = defaults;
  if (options.deviceFile) {
    auto parsed = engine::LoadDeviceProfile(*options.deviceFile, defaults);
    if (!parsed.profile) return "--device " + parsed.error;
    out.device = *parsed.profile;
  }
  std::vector<engine::ScreenshotRequest> shots;
  for (const std::string& text : options.screenshots) {
    auto parsed = engine::ParseScreenshotRequest(text);
    if (!parsed.request) return parsed.error;
    shots.push_back(*parsed.request);
  }
  if (options.frameSequence) {
    if (options.headless) return "--frame-sequence needs the GL renderer: run without --headless (SDL_VIDEODRIVER=offscreen on a server)";
    // --frames wins over --seconds, and -1 marks that neither was given. Seconds are rounded up to
    // whole frames: 1.01 s at 60 fps is 60.6 and gives 61. The 1e-9 absorbs floating-point noise,
    // so a product a hair above 150 gives 150 and not 151.
    const long long last = options.frames ? *options.frames
                           : options.seconds ? static_cast<long long>(std::ceil(*options.seconds * options.fps - 1e-9))
                                             : -1;
    if (last < 0) return "--frame-sequence needs --frames or --seconds to know where the sequence ends";
    std::error_code ec;
    // A folder that already exists is no error, so a sequence can go into the same place again.
    std::filesystem::create_directories(*options.frameSequence, ec);
    if (ec) return "cannot create the frame folder " + options.frameSequence->string() + ": " + ec.message();
    // Frames count from 1: --frames 3 asks for frame_00001.png to frame_00003.png. The zero
    // padding makes the names sort in frame order up to 99999.
    for (long long f = 1; f <= last; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%05lld.png", f);
      shots.push_back({static_cast<int>(f), *options.frameSequence / name});
    }
  }
  std::optional<engine::InputScript> script;
  if (options.inputFile) {
    auto loaded = engine::LoadInputScript(*options.inputFile);
    if (!loaded.ok()) {
      std::string all;
      // The script's errors come back together, one to a line, so they can be mended in one go.
      for (const std::string& e : loaded.errors) all += (all.empty() ? "" : "\n") + e;
      return "--input " + all;
    }
    script = std::move(loaded.script);
  }

  scene.SetService(&out.device);
  // A phone's vibrator; on a desktop a rumble device when there is one. Headless, a profile with a
  // vibrator gets a recording one.
  if (options.headless && out.device.vibrator && !out.hapticsRecord.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(out.hapticsRecord.parent_path(), ec);
    out.haptics = std::make_unique<engine::RecordingHaptics>(true, out.hapticsRecord);
  } else if (options.headless)
    out.haptics = std::make_unique<engine::NullHaptics>();
  else
    out.haptics = std::make_unique<engine::SdlHaptics>();
  scene.SetService<engine::Haptics>(out.haptics.get());
  if (!options.headless) {
    engine::WindowSettings settings;
    // The window opens at the profile's screen size, so a --device file decides that as well.
    settings.size = out.device.screen;
    out.window = &scene.AddSystem<engine::Window>(scene, settings);
    if (!out.window->isOpen()) return "cannot open a window: " + out.window->error() + " (try --headless)";
  }
  // This has to stand ahead of Input in the frame order. The script is moved out here and not read
  // again.
  if (script) scene.AddSystem<engine::ScriptedInput>(scene, std::move(*script), engine::UiObjectLocator(scene));
  engine::Input& input = scene.AddSystem<engine::Input>();
  // The drawable size is in pixels and can differ from the size asked for, as on a high-density
  // display, so an open window is asked for it and the profile serves only without one.
  input.SetScreenSize(out.window ? engine::Vector2(out.window->drawableSize()) : engine::Vector2(out.device.screen));
  scene.AddSystem<engine::EventSystem>(scene);
  // The scene owns the system; the pointer in `out` is valid only as long as the scene keeps it.
  out.resources = &scene.AddSystem<engine::Resources>(assetRoot);
  engine::PhysicsWorld& physics = scene.AddSystem<engine::PhysicsWorld>(scene);
  // The settings are read through the resources and applied to the physics world, so both have to
  // exist by now.
  engine::LoadPhysicsSettings(*out.resources, &physics);
  // --seed governs every generator of the run: the shakes' and the cuts' own streams follow it too,
  // so another seed gives another run (without it each keeps its fixed default).
  if (options.seed) {
    // Streams 1 and 2 keep the two generators from starting at the same packed value under one
    // seed.
    scene.AddSystem<engine::TweenManager>(scene, StreamSeed(*options.seed, 1));
    scene.AddSystem<engine::FracturePool>(scene, StreamSeed(*options.seed, 2));
  } else {
    scene.AddSystem<engine::TweenManager>(scene);
  }
  scene.AddSystem<engine::AnimationSystem>(scene);
  engine::AudioSystem& audio = scene.AddSystem<engine::AudioSystem>(
      scene, options.headless ? std::unique_ptr<engine::AudioBackend>(std::make_unique<engine::NullAudioBackend>())
                              : engine::CreateSdlAudioBackend());
  // Missing sound does not stop the setup, unlike a missing window or OpenGL; the reason is only
  // kept for the caller.
  out.soundOff = audio.openError();
  scene.AddSystem<engine::OverlayQueue>();
  scene.AddSystem<engine::CanvasSystem>(scene);
  std::unique_ptr<engine::RenderBackend> backend;
  if (out.window) {
    std::string error;
    // The GL backend is made from the window, which therefore has to be open first.
    backend = engine::CreateGLRenderBackend(*out.window, &error);
    if (!backend) return "cannot start OpenGL: " + error + " (try --headless)";
  } else {
    backend = std::make_unique<engine::NullRenderBackend>(out.device.screen);
  }
  // The renderer comes last in the frame order, after the systems that move objects and handle the
  // canvases.
  engine::RenderSystem& renderer = scene.AddSystem<engine::RenderSystem>(scene, std::move(backend));
  // The requests were parsed at the start but can be handed over only now that there is a
  // renderer.
  for (auto& shot : shots) renderer.RequestScreenshot(shot.frame, shot.file);
  return "";
}

}  // namespace app
