// The game scene: the template "Scenes/Game" (Main, its HUD, camera, light, input surface and
// effect pool), and the run report written at exit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Scene;
class Resources;
}  // namespace engine
class Main;
struct LevelReportEntry;

namespace app {

// Instantiates "Scenes/Game"; null (with the reason in `error`) when it is missing or broken or
// has no Main.
Main* BuildGameScene(engine::Scene& scene, engine::Resources& resources, std::string* error);

// How a run's levels ended, counted once for the report and the autoplay summary: a reward level
// (the showroom) and a level left for a hand change are counted apart from wins and failures.
struct ReportTotals {
  int levels = 0, completed = 0, failed = 0, rewardLevels = 0, handChanges = 0, kills = 0, frames = 0;
  double seconds = 0;
};
ReportTotals CountReport(const std::vector<LevelReportEntry>& entries);

// {"levels": [{"index", "path", "result", "kills", "frames", "seconds"}, ...], "totals": {...},
//  "stateHash": "<16 hex digits>"}
bool WriteReport(const std::filesystem::path& file, const Main& main, const std::string& stateHash,
                 std::string* error);

}  // namespace app
