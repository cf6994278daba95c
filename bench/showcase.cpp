// Frames per second of the showcase at 540 x 960 on an offscreen window (SDL's offscreen driver,
// Mesa's software rasteriser when there is no GPU), without vertical sync.
//
//   bench_showcase [--frames N] [--screenshot FRAME:FILE ...]
// Prints "showcase: F frames in S s = X fps (540x960, renderer)".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/overlay.h"
#include "engine/render/render_system.h"
#include "engine/render/screenshot.h"
#include "engine/ui/canvas_system.h"
#include "engine/ui/event_system.h"

// The showcase builder lives with the app; the benchmark compiles it in.
#include "app/showcase.h"

int main(int argc, char** argv) {
  using namespace engine;
  int frames = 600;
  std::vector<ScreenshotRequest> shots;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--screenshot" && i + 1 < argc) {
      ScreenshotParse p = ParseScreenshotRequest(argv[++i]);
      if (!p.request) {
        std::fprintf(stderr, "%s\n", p.error.c_str());
        return 2;
      }
      shots.push_back(*p.request);
    } else {
      std::fprintf(stderr, "usage: bench_showcase [--frames N] [--screenshot FRAME:FILE ...]\n");
      return 2;
    }
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  Scene scene;
  WindowSettings ws;
  ws.size = {540, 960};
  ws.vsync = false;
  Window& window = scene.AddSystem<Window>(scene, ws);
  if (!window.isOpen()) {
    std::fprintf(stderr, "bench_showcase: no window: %s\n", window.error().c_str());
    return 1;
  }
  Input& input = scene.AddSystem<Input>();
  input.SetScreenSize(Vector2(window.drawableSize().x, window.drawableSize().y));
  Resources& resources = scene.AddSystem<Resources>(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets");
  scene.AddSystem<EventSystem>(scene);
  scene.AddSystem<CanvasSystem>(scene);
  scene.AddSystem<OverlayQueue>();
  std::string error;
  auto backend = CreateGLRenderBackend(window, &error);
  if (!backend) {
    std::fprintf(stderr, "bench_showcase: %s\n", error.c_str());
    return 1;
  }
  RenderSystem& renderer = scene.AddSystem<RenderSystem>(scene, std::move(backend));
  for (const ScreenshotRequest& s : shots) renderer.RequestScreenshot(s.frame, s.file);
  app::BuildShowcase(scene, resources);

  scene.RunFrames(10);  // warm up: uploads, glyphs
  const auto start = std::chrono::steady_clock::now();
  scene.RunFrames(frames);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("showcase: %d frames in %.2f s = %.1f fps (%dx%d, %s)\n", frames, seconds, frames / seconds,
              renderer.screenSize().x, renderer.screenSize().y, std::string(renderer.backend().name()).c_str());
  return 0;
}
