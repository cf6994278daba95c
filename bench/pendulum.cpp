// Cost of the chain solver per physics step: a triple chain, 500 sub-steps of 0.02 s / 500 each.
#include <benchmark/benchmark.h>

#include "sim/pendulum/n_pendulum_simulator_double.h"

namespace {

constexpr int kSubSteps = 500;
constexpr double kPhysicsStep = 0.02;

void BM_PendulumPhysicsStep(benchmark::State& state) {
  const auto links = static_cast<int32_t>(state.range(0));
  NPendulumSimulatorDouble sim({0.0f, -9.81f}, links, 0.5f, {0.0f, 3.0f, 0.0f}, 20.0f, 0);
  const double dt = kPhysicsStep / kSubSteps;
  for (auto _ : state) {
    for (int i = 0; i < kSubSteps; ++i) sim.Simulate(dt);
    benchmark::DoNotOptimize(sim.pendulumSections().back().pos);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSubSteps);
}

}  // namespace

BENCHMARK(BM_PendulumPhysicsStep)->Arg(3)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
