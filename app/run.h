// Runs the game process: data folder, log, preferences, scene loop.
#pragma once

#include <atomic>
#include <iosfwd>

#include "app/options.h"

namespace app {

// Set by SIGINT/SIGTERM: the loop ends after the current frame and the run exits cleanly.
extern std::atomic<bool> gStopRequested;

int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
