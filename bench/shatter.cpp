// What breaking glass and ice costs a frame: level_076 (a shop window of two panes with twenty
// prepared shards each, in front of two ice blocks that shatter through the fracture pool) played
// headless by the autoplay bot on the null renderer, for ever, level after level.
//
// BM_ShatterFrameCost: the mean frame and physics step on frames with no piece flying against frames
// with pieces flying, the most pieces alive at once, and the pieces still alive on the last frame:
// shards are put away after their flight and pool fragments at each level's end, so the count
// (and with it the cost) falls back instead of growing level after level.
// Run one core: `taskset -c 13 build/release/bench/bench_shatter`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/rigidbody.h"
#include "vfx/shatter/window_wall_controller.h"

namespace {

namespace fs = std::filesystem;

constexpr long long kFrames = 1800;  // 30 s: several levels of the loop

// Counts the pieces alive at the end of each frame: window shards shown and pool fragments active.
class PieceProbe final : public engine::SceneSystem {
 public:
  PieceProbe(engine::Scene& scene, std::vector<int>& counts) : scene_(scene), counts_(counts) {}
  void OnEndOfFrame() override {
    int n = 0;
    for (const WindowWallController* w : scene_.FindObjectsOfType<WindowWallController>())
      for (const auto& body : w->_fracturesRigidbodies) n += body && body->gameObject().activeInHierarchy();
    if (const engine::FracturePool* pool = engine::FracturePool::Find(scene_))
      n += static_cast<int>(pool->activeFragmentCount());
    counts_.push_back(n);
  }

 private:
  engine::Scene& scene_;
  std::vector<int>& counts_;
};

void BM_ShatterFrameCost(benchmark::State& state) {
  for (auto _ : state) {
    const auto data = fs::temp_directory_path() / "stretchy-bench-shatter";
    fs::remove_all(data);
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.levelPath = "Levels/level_076";
    options.frames = kFrames;
    options.dataDir = data;
    std::vector<engine::FrameTiming> timings;
    std::vector<int> pieces;
    timings.reserve(kFrames);
    pieces.reserve(kFrames);
    std::ostringstream out, err;
    const int status = app::Run(options, out, err, [&](engine::Scene& scene) {
      scene.setFrameTimings(&timings);
      scene.AddSystem<PieceProbe>(scene, pieces);
    });
    fs::remove_all(data);
    if (status != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    double still = 0, flying = 0, stillPhysics = 0, flyingPhysics = 0;
    int stillFrames = 0, flyingFrames = 0;
    const std::size_t n = std::min(timings.size(), pieces.size());
    for (std::size_t i = 60; i < n; ++i) {  // past the first level's loading
      if (pieces[i] > 0) {
        flying += timings[i].total;
        flyingPhysics += timings[i].physics;
        ++flyingFrames;
      } else {
        still += timings[i].total;
        stillPhysics += timings[i].physics;
        ++stillFrames;
      }
    }
    const auto ms = [](double seconds, int frames) { return frames > 0 ? seconds * 1000.0 / frames : 0.0; };
    state.SetIterationTime(still + flying);
    state.counters["still_ms"] = ms(still, stillFrames);
    state.counters["flying_ms"] = ms(flying, flyingFrames);
    state.counters["still_physics_ms"] = ms(stillPhysics, stillFrames);
    state.counters["flying_physics_ms"] = ms(flyingPhysics, flyingFrames);
    state.counters["flying_frames"] = flyingFrames;
    state.counters["most_pieces"] = pieces.empty() ? 0 : *std::max_element(pieces.begin(), pieces.end());
    state.counters["pieces_at_end"] = pieces.empty() ? 0 : pieces.back();
  }
}
BENCHMARK(BM_ShatterFrameCost)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
