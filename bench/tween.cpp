// Frame cost of the tween manager with 10,000 running tweens (goal: under 1 ms a frame in a
// release build). Each case runs whole scene frames on the fixed clock, so the figure includes
// the scene's own frame overhead.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

constexpr int kTweens = 10000;

// Endless yoyo moves of 10,000 transforms, a mix of eases.
void BM_TransformMoves(benchmark::State& state) {
  Scene scene;
  TweenManager& tweens = scene.AddSystem<TweenManager>(scene);
  tweens.Reserve(kTweens);
  const auto& eases = EaseNames();
  for (int i = 0; i < kTweens; ++i) {
    Transform& t = scene.CreateGameObject("T").transform();
    Tween::Move(t, {1, 2, 3}, 0.5f + 0.001f * static_cast<float>(i % 100))
        .SetEase(eases[static_cast<std::size_t>(i) % eases.size()].second)
        .SetLoops(-1, LoopType::Yoyo);
  }
  scene.RunFrames(2);
  for (auto _ : state) scene.Frame();
  state.counters["tweens"] = tweens.activeCount();
}
BENCHMARK(BM_TransformMoves)->Unit(benchmark::kMillisecond);

// 10,000 virtual float tweens: the manager's own cost with the cheapest setter.
void BM_VirtualFloats(benchmark::State& state) {
  Scene scene;
  TweenManager& tweens = scene.AddSystem<TweenManager>(scene);
  tweens.Reserve(kTweens);
  std::vector<float> values(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* v = &values[static_cast<std::size_t>(i)];
    Tween::Virtual<float>(tweens, 0.0f, 1.0f, 1.0f, [v](float x) { *v = x; }).SetLoops(-1, LoopType::Restart);
  }
  scene.RunFrames(2);
  for (auto _ : state) {
    scene.Frame();
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_VirtualFloats)->Unit(benchmark::kMillisecond);

// Scene frames without tweens, to subtract the scene's own cost.
void BM_EmptySceneFrame(benchmark::State& state) {
  Scene scene;
  scene.AddSystem<TweenManager>(scene);
  for (int i = 0; i < kTweens; ++i) scene.CreateGameObject("T");
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
