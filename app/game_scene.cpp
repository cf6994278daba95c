#include "app/game_scene.h"

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "game/main/main.h"

namespace app {

Main* BuildGameScene(engine::Scene& scene, engine::Resources& resources, std::string* error) {
  engine::GameObject* templ = resources.LoadPrefab("Scenes/Game");
  if (!templ) {
    if (error) *error = "the game scene 'Scenes/Game' is missing or broken (see the log; try --validate-assets)";
    return nullptr;
  }
  engine::GameObject& root = scene.Instantiate(*templ);
  root.setName(templ->name());
  Main* main = root.GetComponentInChildren<Main>(true);
  if (!main && error) *error = "the game scene 'Scenes/Game' has no Main";
  return main;
}

bool WriteReport(const std::filesystem::path& file, const Main& main, const std::string& stateHash,
                 std::string* error) {
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  int completed = 0, failed = 0, kills = 0, frames = 0;
  double seconds = 0;
  for (const LevelReportEntry& e : main.FinalReport()) {
    levels.push_back({{"index", e.index},
                      {"path", e.path},
                      {"result", e.result},
                      {"hand", e.hand},
                      {"kills", e.kills},
                      {"frames", e.frames},
                      {"seconds", e.seconds}});
    completed += e.result == "completed";
    failed += e.result == "failed";
    kills += e.kills;
    frames += e.frames;
    seconds += e.seconds;
  }
  nlohmann::ordered_json report;
  report["levels"] = std::move(levels);
  report["totals"] = {{"levels", report["levels"].size()}, {"completed", completed}, {"failed", failed},
                      {"kills", kills},   {"frames", frames},  {"seconds", seconds},
                      {"level", Main::user.level}, {"killCount", Main::user.killCount}};
  report["stateHash"] = stateHash;
  return engine::WriteFileAtomic(file, report.dump(2) + "\n", error);
}

}  // namespace app
