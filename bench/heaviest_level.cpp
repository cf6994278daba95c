// Whole-run timing of the heaviest level (level_015: six enemies, barrels, a crate) played headless
// by the autoplay bot on the null renderer.
//
// BM_HeaviestLevelSplit: after a warm-up, the mean frame and its parts (physics step with its
// contact callbacks, animation, render preparation, the rest as game logic), and how much dearer
// the first frames were than the later ones. Frames of the reward showroom between two plays
// (a window over an empty stage) are left out of both means: they are not the level's frames.
// BM_EnemyScaling/N: a generated copy of the level with N times its enemies (extra rows behind the
// props), each in a fresh process of this executable: CPU per frame after the warm-up, per added
// enemy against the 1x copy, and that process's peak RSS.
// Run one core: `taskset -c 13 build/release/bench/bench_heaviest_level`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/run.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace {

namespace fs = std::filesystem;

constexpr long long kWarmupFrames = 600;
constexpr long long kMeasuredFrames = 600;
constexpr int kLevelEnemies = 6;

struct Split {
  double total = 0, physics = 0, animation = 0, render = 0;  // mean ms per frame
  double logic() const { return total - physics - animation - render; }
};

// One played frame: its timing and whether the reward showroom was up.
struct PlayedFrame {
  engine::FrameTiming timing;
  bool showroom = false;
};

// The mean of the level's frames among [from, to); `skipped` receives how many were showroom frames.
Split Mean(const std::vector<PlayedFrame>& t, std::size_t from, std::size_t to, std::size_t* skipped = nullptr) {
  Split s;
  std::size_t counted = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (t[i].showroom) continue;
    ++counted;
    s.total += t[i].timing.total;
    s.physics += t[i].timing.physics;
    s.animation += t[i].timing.animation;
    s.render += t[i].timing.render;
  }
  if (skipped) *skipped = (to - from) - counted;
  const double scale = counted > 0 ? 1000.0 / static_cast<double>(counted) : 0.0;
  s.total *= scale;
  s.physics *= scale;
  s.animation *= scale;
  s.render *= scale;
  return s;
}

// Notes at each frame's end whether the running level is the reward showroom.
class ShowroomProbe : public engine::SceneSystem {
 public:
  ShowroomProbe(engine::Scene& scene, std::vector<bool>& out) : scene_(scene), out_(out) {}
  void OnEndOfFrame() override {
    const Main* main = scene_.FindObjectOfType<Main>();
    const Level* level = main ? main->level.get() : nullptr;
    out_.push_back(level && level->gameObject().name().starts_with("RewardLevel"));
  }

 private:
  engine::Scene& scene_;
  std::vector<bool>& out_;
};

// Plays `level` under `assets` (the installed root when empty) and returns each frame's timing.
std::vector<PlayedFrame> Play(benchmark::State* state, const fs::path& assets, const std::string& level) {
  const auto data = fs::temp_directory_path() / "stretchy-bench-heaviest";
  fs::remove_all(data);
  app::Options options;
  options.headless = true;
  options.autoplay = true;
  options.levelPath = level;
  options.frames = kWarmupFrames + kMeasuredFrames;
  options.dataDir = data;
  if (!assets.empty()) options.assetsDir = assets;
  std::vector<engine::FrameTiming> timings;
  timings.reserve(static_cast<std::size_t>(kWarmupFrames + kMeasuredFrames));
  std::vector<bool> showroom;
  showroom.reserve(timings.capacity());
  std::ostringstream out, err;
  const int status = app::Run(options, out, err, [&](engine::Scene& scene) {
    scene.setFrameTimings(&timings);
    scene.AddSystem<ShowroomProbe>(scene, showroom);
  });
  if (status != 0 && state) state->SkipWithError(err.str().c_str());
  fs::remove_all(data);
  std::vector<PlayedFrame> frames(timings.size());
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = {timings[i], i < showroom.size() && showroom[i]};
  return frames;
}

void BM_HeaviestLevelSplit(benchmark::State& state) {
  for (auto _ : state) {
    const auto t = Play(&state, {}, "Levels/level_015");
    if (t.size() < static_cast<std::size_t>(kWarmupFrames + kMeasuredFrames)) return;
    std::size_t firstShowroom = 0, laterShowroom = 0;
    const Split first = Mean(t, 0, kWarmupFrames, &firstShowroom);
    const Split later = Mean(t, kWarmupFrames, t.size(), &laterShowroom);
    state.SetIterationTime(later.total * static_cast<double>(kMeasuredFrames) / 1000.0);
    state.counters["ms_per_frame"] = later.total;
    state.counters["showroom_frames_left_out"] = static_cast<double>(firstShowroom + laterShowroom);
    state.counters["physics_ms"] = later.physics;
    state.counters["animation_ms"] = later.animation;
    state.counters["logic_ms"] = later.logic();
    state.counters["render_ms"] = later.render;
    state.counters["ours_per_physics"] = later.physics > 0 ? (later.total - later.physics) / later.physics : 0;
    state.counters["first600_per_later"] = later.total > 0 ? first.total / later.total : 0;
    // Where the warm-up's extra cost sits: its parts, and its dearest frame.
    state.counters["first600_physics_ms"] = first.physics;
    state.counters["first600_logic_ms"] = first.logic();
    state.counters["first600_render_ms"] = first.render;
    const auto worst = std::max_element(t.begin(), t.begin() + kWarmupFrames,
                                        [](const auto& a, const auto& b) { return a.timing.total < b.timing.total; });
    state.counters["first600_worst_frame"] = static_cast<double>(worst - t.begin() + 1);
    state.counters["first600_worst_ms"] = worst->timing.total * 1000.0;
  }
}
BENCHMARK(BM_HeaviestLevelSplit)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// An asset root like the installed one whose level_015 has `copies` rows of its enemies.
fs::path GenerateCopies(int copies) {
  const fs::path source = engine::Paths::Resolve(std::nullopt, nullptr).assetsPath;
  const fs::path root = fs::temp_directory_path() / ("stretchy-bench-enemies-" + std::to_string(copies));
  fs::remove_all(root);
  fs::create_directories(root / "Levels");
  for (const auto& entry : fs::directory_iterator(source))
    if (entry.path().filename() != "Levels") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(source / "Levels"))
    if (entry.path().filename() != "level_015.prefab") fs::create_symlink(entry.path(), root / "Levels" / entry.path().filename());
  std::ifstream in(source / "Levels" / "level_015.prefab");
  nlohmann::ordered_json level = nlohmann::ordered_json::parse(in);
  for (auto& child : level["children"]) {
    if (child.value("name", "") != "Enemies") continue;
    const nlohmann::ordered_json row = child["children"];
    for (int k = 1; k < copies; ++k)
      for (nlohmann::ordered_json enemy : row) {
        enemy["name"] = enemy["name"].get<std::string>() + "_" + std::to_string(k);
        auto& p = enemy["transform"]["position"];
        p[0] = p[0].get<double>() + (k % 2 ? 0.4 : 0.0);
        p[2] = p[2].get<double>() + 3.0 + 1.2 * (k - 1);  // behind the barrels and the crate
        child["children"].push_back(enemy);
      }
  }
  std::ofstream(root / "Levels" / "level_015.prefab") << level.dump(2);
  return root;
}

// The child mode of this executable: plays the generated copy under `assets` and prints the split
// of its frames after the warm-up on stdout.
int RunCopy(const fs::path& assets) {
  benchmark::State* none = nullptr;
  const auto t = Play(none, assets, "Levels/level_015");
  if (t.size() < static_cast<std::size_t>(kWarmupFrames + kMeasuredFrames)) return 1;
  const Split s = Mean(t, kWarmupFrames, t.size());
  std::printf("%.9f %.9f\n", s.total, s.physics);
  return 0;
}

struct CopyRun {
  Split split;
  double peakRssMb = 0;
  std::string error;
};

// Runs this executable on the copy in a fresh process, so its peak RSS is the copy's own.
CopyRun RunCopyInChild(const fs::path& assets) {
  CopyRun run;
  int fds[2];
  if (pipe(fds) != 0) return {{}, 0, "pipe failed"};
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string flag = "--enemy-copy=" + assets.string();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(self.c_str(), self.c_str(), flag.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {{}, 0, "the copy's run failed"};
  std::istringstream(text) >> run.split.total >> run.split.physics;
  run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return run;
}

void BM_EnemyScaling(benchmark::State& state) {
  static double oneCopyMs = 0;
  const int copies = static_cast<int>(state.range(0));
  const fs::path assets = GenerateCopies(copies);
  for (auto _ : state) {
    const CopyRun run = RunCopyInChild(assets);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    const double ms = run.split.total;
    state.SetIterationTime(ms * static_cast<double>(kMeasuredFrames) / 1000.0);
    if (copies == 1) oneCopyMs = ms;
    state.counters["enemies"] = copies * kLevelEnemies;
    state.counters["ms_per_frame"] = ms;
    state.counters["physics_ms"] = run.split.physics;
    state.counters["ms_per_enemy"] = ms / (copies * kLevelEnemies);
    if (copies > 1 && oneCopyMs > 0) state.counters["ms_per_added_enemy"] = (ms - oneCopyMs) / ((copies - 1) * kLevelEnemies);
    state.counters["peak_rss_mb"] = run.peakRssMb;
  }
  fs::remove_all(assets);
}
BENCHMARK(BM_EnemyScaling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string_view copyFlag = "--enemy-copy=";
  if (argc == 2 && std::string_view(argv[1]).starts_with(copyFlag))
    return RunCopy(fs::path(std::string_view(argv[1]).substr(copyFlag.size())));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
