// Frame cost of the effect levels in a 540 x 960 window on SDL's offscreen driver (Mesa's software
// rasteriser without a GPU), played by the autoplay bot through the whole app, so the system
// service's quality scaler runs as in the game.
//
//   bench_effect_levels [--frames N] [--shadow-level LEVEL] [LEVEL ...]
// For each level (default Levels/level_069 and Levels/level_071): frames per second over the
// frames after the first 60, and the mean frame split: render (culling, draw lists, the shadow
// pass, the GL calls and the swap, where the rasteriser's work is waited for), physics, animation
// and the rest. Then the shadows' share of the frame on the lowest preset (the shipped "Low"):
// the shadow level played with that preset forced, its sun's shadows switched on and off in
// alternate blocks of 30 frames, the mean frames of the two compared.
// Run it as `taskset -c 2-14 build/release/bench/bench_effect_levels`.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "app/options.h"
#include "app/run.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/light.h"
#include "engine/render/quality.h"
#include "engine/render/render_system.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSkipped = 60;
constexpr int kBlock = 30;

struct Split {
  double total = 0, physics = 0, animation = 0, render = 0;  // mean ms
  int frames = 0;
};

Split Mean(const std::vector<engine::FrameTiming>& t, std::size_t from, int parity) {
  Split s;
  for (std::size_t i = from; i < t.size(); ++i) {
    if (parity >= 0 && static_cast<int>(i / kBlock) % 2 != parity) continue;
    s.total += t[i].total;
    s.physics += t[i].physics;
    s.animation += t[i].animation;
    s.render += t[i].render;
    ++s.frames;
  }
  if (s.frames == 0) return s;
  const double k = 1000.0 / s.frames;
  s.total *= k;
  s.physics *= k;
  s.animation *= k;
  s.render *= k;
  return s;
}

// Forces the preset each frame and switches the sun's shadows on and off in blocks of frames.
class ShadowToggle : public engine::Component {
 public:
  std::shared_ptr<engine::QualityPreset> preset;

 protected:
  void LateUpdate() override {
    engine::RenderSystem* render = scene().GetSystem<engine::RenderSystem>();
    if (render && render->activeQuality() != preset) render->setActiveQuality(preset);
    const bool on = (scene().time().frameCount() / kBlock) % 2 == 0;
    for (engine::Light* l : scene().FindObjectsOfType<engine::Light>()) {
      if (l->type != engine::LightType::Directional) continue;
      if (!saved_.count(l)) saved_[l] = l->shadowStrength;
      l->shadowStrength = on ? saved_[l] : 0.0f;
    }
  }

 private:
  std::map<engine::Light*, float> saved_;
};

std::vector<engine::FrameTiming> Play(const std::string& level, long long frames, const fs::path& device,
                                      std::shared_ptr<engine::QualityPreset> forced, std::string& error) {
  const auto data = fs::temp_directory_path() / "stretchy-bench-effects";
  fs::remove_all(data);
  app::Options options;
  options.autoplay = true;
  options.levelPath = level;
  options.frames = frames;
  options.dataDir = data;
  options.deviceFile = device;
  std::vector<engine::FrameTiming> timings;
  std::ostringstream out, err;
  const int status = app::Run(options, out, err, [&](engine::Scene& scene) {
    scene.setFrameTimings(&timings);
    if (forced) scene.CreateGameObject("ShadowToggle").AddComponent<ShadowToggle>().preset = forced;
  });
  if (status != 0) error = err.str();
  fs::remove_all(data);
  return timings;
}

}  // namespace

int main(int argc, char** argv) {
  long long frames = 600;
  std::string shadowLevel = "Levels/level_069";
  std::vector<std::string> levels;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc)
      frames = std::atoll(argv[++i]);
    else if (a == "--shadow-level" && i + 1 < argc)
      shadowLevel = argv[++i];
    else if (!a.empty() && a[0] != '-')
      levels.push_back(a);
    else {
      std::fprintf(stderr, "usage: bench_effect_levels [--frames N] [--shadow-level LEVEL] [LEVEL ...]\n");
      return 2;
    }
  }
  if (levels.empty()) levels = {"Levels/level_069", "Levels/level_071"};
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // A phone of the window's size at a low density: the scaler starts from the native 540 x 960.
  const fs::path device = fs::temp_directory_path() / "stretchy-bench-effects-device.json";
  std::ofstream(device) << R"({"screen": [540, 960], "dpi": 160, "refresh_rate": [60, 1]})";

  for (const std::string& level : levels) {
    std::string error;
    const auto t = Play(level, frames, device, nullptr, error);
    if (!error.empty() || t.size() <= kSkipped) {
      std::fprintf(stderr, "%s: %s\n", level.c_str(), error.c_str());
      return 1;
    }
    const Split s = Mean(t, kSkipped, -1);
    std::printf("%s: %.1f fps, %.2f ms a frame: render %.2f, physics %.2f, animation %.2f, rest %.2f\n", level.c_str(),
                1000.0 / s.total, s.total, s.render, s.physics, s.animation, s.total - s.render - s.physics - s.animation);
  }

  std::string error;
  // The shipped lowest preset, as a player's device gets it.
  app::RegisterAllTypes();
  engine::Scene assets;
  auto& resources = assets.AddSystem<engine::Resources>(std::string(STRETCHY_SOURCE_DIR) + "/assets");
  std::shared_ptr<engine::QualityPreset> low = resources.Load<engine::QualityPreset>("Settings/Quality/Low");
  if (!low) {
    std::fprintf(stderr, "Settings/Quality/Low does not load\n");
    return 1;
  }
  const auto t = Play(shadowLevel, frames, device, low, error);
  if (!error.empty() || t.size() <= kSkipped) {
    std::fprintf(stderr, "%s: %s\n", shadowLevel.c_str(), error.c_str());
    return 1;
  }
  const Split on = Mean(t, kSkipped, 0), off = Mean(t, kSkipped, 1);
  std::printf("%s on the Low preset: %.2f ms with shadows, %.2f ms without: shadows %.1f %% of the frame\n",
              shadowLevel.c_str(), on.total, off.total, 100.0 * (on.total - off.total) / on.total);
  return 0;
}
