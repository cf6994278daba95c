// Runs the game process: data folder, log, preferences, scene loop.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <iosfwd>

#include "app/options.h"

namespace engine {
class Scene;
}

namespace app {

// Set by SIGINT/SIGTERM: the loop ends after the current frame and the run exits cleanly.
extern std::atomic<bool> gStopRequested;

// `beforeFrames`, when given, sees the built scene once before its first frame (benchmarks
// attach their timers there).
int Run(const Options& options, std::ostream& out, std::ostream& err,
        const std::function<void(engine::Scene&)>& beforeFrames = {});

// Loads every asset under root; problems on out, one a line; 1 when any.
int ValidateAssets(const std::filesystem::path& root, std::ostream& out, std::ostream& err);

}  // namespace app
