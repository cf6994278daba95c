/*
 * Starts the game scene from its prefab and, at the other end of a run, writes the outcome as
 * JSON. WriteReport lists the level entries that Main hands out and passes the same entries to
 * CountReport, so the list and its totals agree. Both BuildGameScene and WriteReport tell of
 * failure by their return value.
 */
#include "app/game_scene.h"

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "game/main/main.h"

namespace app {

Main* BuildGameScene(engine::Scene& scene, engine::Resources& resources, std::string* error) {
  engine::GameObject* templ = resources.LoadPrefab("Scenes/Game");
  if (!templ) {
    if (error) *error = "the game scene 'Scenes/Game' is missing or broken (see the log; try --validate-assets)";
    return nullptr;
  }
  engine::GameObject& root = scene.Instantiate(*templ);
  // The instance takes the template's own name, whatever name Instantiate gave it.
  root.setName(templ->name());
  // The true finds a Main on an inactive object too.
  Main* main = root.GetComponentInChildren<Main>(true);
  if (!main && error) *error = "the game scene 'Scenes/Game' has no Main";
  return main;
}

ReportTotals CountReport(const std::vector<LevelReportEntry>& entries) {
  ReportTotals t;
  for (const LevelReportEntry& e : entries) {
    ++t.levels;
    // Each comparison adds 0 or 1, and the tests are independent of one another. Reward levels are
    // told by their path and the other groups by their result.
    t.completed += e.result == "completed";
    t.failed += e.result == "failed";
    t.rewardLevels += e.path == "RewardLevels/RewardLevel";
    t.handChanges += e.result == "hand_change";
    t.kills += e.kills;
    t.frames += e.frames;
    t.seconds += e.seconds;
  }
  return t;
}

bool WriteReport(const std::filesystem::path& file, const Main& main, const std::string& stateHash,
                 std::string* error) {
  // The ordered type writes keys in the order they were put in. Starting from array() makes a run
  // without entries give [] and not null.
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  const std::vector<LevelReportEntry> entries = main.FinalReport();
  for (const LevelReportEntry& e : entries) {
    levels.push_back({{"index", e.index},
                      {"path", e.path},
                      {"result", e.result},
                      {"hand", e.hand},
                      {"kills", e.kills},
                      {"frames", e.frames},
                      {"seconds", e.seconds}});
  }
  const ReportTotals t = CountReport(entries);
  nlohmann::ordered_json report;
  report["levels"] = std::move(levels);
  // The last two values come from the user record and not from the entries: "kills" sums the
  // entries, while "killCount" is what the record holds at the time of writing.
  report["totals"] = {{"levels", t.levels},
                      {"completed", t.completed},
                      {"failed", t.failed},
                      {"rewardLevels", t.rewardLevels},
                      {"handChanges", t.handChanges},
                      {"kills", t.kills},
                      {"frames", t.frames},
                      {"seconds", t.seconds},
                      {"level", Main::user.level},
                      {"killCount", Main::user.killCount}};
  report["stateHash"] = stateHash;
  return engine::WriteFileAtomic(file, report.dump(2) + "\n", error);
}

}  // namespace app
