// Scene dispatch and routine resume costs.
//
// BM_FrameDispatch: one frame over 10,000 objects with 3 components each; the reported
// per-item time is the cost of one component callback (Update, FixedUpdate and LateUpdate each
// count as one).
// BM_RoutineResume: 10,000 routines that each yield every frame; per-item time is one resume.
#include <benchmark/benchmark.h>

#include "engine/core/scene.h"

namespace {

using namespace engine;

class Counter : public Component {
 public:
  int value = 0;

 protected:
  void FixedUpdate() override { ++value; }
  void Update() override { ++value; }
  void LateUpdate() override { ++value; }
};

constexpr int kObjects = 10000;
constexpr int kComponentsPerObject = 3;

void BM_FrameDispatch(benchmark::State& state) {
  Scene scene;
  // A 0.02 s frame so every frame has exactly one fixed step: three callbacks per component.
  scene.time().setClock(std::make_unique<FixedStepClock>(0.02));
  for (int i = 0; i < kObjects; ++i) {
    GameObject& go = scene.CreateGameObject("Object");
    for (int c = 0; c < kComponentsPerObject; ++c) go.AddComponent<Counter>();
  }
  scene.Frame();  // Start for everyone
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * kObjects * kComponentsPerObject * 3);
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

Routine Yielder(int& ticks) {
  while (true) {
    ++ticks;
    co_yield nullptr;
  }
}

void BM_RoutineResume(benchmark::State& state) {
  Scene scene;
  int ticks = 0;
  GameObject& go = scene.CreateGameObject("Host");
  Counter& host = go.AddComponent<Counter>();
  host.setEnabled(false);  // keep the callback dispatch out of the figure
  for (int i = 0; i < kObjects; ++i) host.StartCoroutine(Yielder(ticks));
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * kObjects);
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
