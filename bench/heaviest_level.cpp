// Whole-run timing: the heaviest level (level_015: six enemies, barrels, a crate) played headless
// by the autoplay bot for 600 frames. Reported per frame: game logic, physics and the null renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/options.h"
#include "app/run.h"

namespace {

void BM_HeaviestLevelAutoplay(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "stretchy-bench-heaviest";
  constexpr long long kFrames = 600;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.levelPath = "Levels/level_015";
    options.frames = kFrames;
    options.dataDir = data;
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    if (app::Run(options, out, err) != 0) state.SkipWithError(err.str().c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["ms_per_frame"] = seconds * 1000.0 / kFrames;
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_HeaviestLevelAutoplay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
