// The game scene: the template "Scenes/Game" (Main, its HUD, camera, light, input surface and
// effect pool), and the run report written at exit.
#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Scene;
class Resources;
}  // namespace engine
class Main;

namespace app {

// Instantiates "Scenes/Game"; null (with the reason in `error`) when it is missing or broken or
// has no Main.
Main* BuildGameScene(engine::Scene& scene, engine::Resources& resources, std::string* error);

// {"levels": [{"index", "path", "result", "kills", "frames", "seconds"}, ...], "totals": {...},
//  "stateHash": "<16 hex digits>"}
bool WriteReport(const std::filesystem::path& file, const Main& main, const std::string& stateHash,
                 std::string* error);

}  // namespace app
