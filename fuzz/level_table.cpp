// The level table: its text read into level paths, which then load from the game's content as
// Main loads them. Only paths inside the asset root may load.
#include "app/engine_setup.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/physics/physics_settings.h"
#include "fuzz/fuzz_support.h"
#include "game/level/level.h"
#include "game/main/main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Resources& resources = [] () -> engine::Resources& {
    app::RegisterAllTypes();
    static engine::Resources r(engine::Paths::Resolve(std::nullopt, nullptr).assetsPath);
    engine::LoadPhysicsSettings(r);
    return r;
  }();
  const std::vector<std::string> paths = ParseLevelTable(std::string(fuzz::Text(data, size)));
  if (paths.empty()) fuzz::Broken("a table gives no path");
  // A long table costs the same per line; a few dozen lines cover every way a line can go wrong.
  for (std::size_t i = 0; i < paths.size() && i < 32; ++i) {
    engine::GameObject* templ = resources.LoadPrefab(paths[i]);
    if (templ && !engine::Resources::CheckPath(paths[i]).empty()) fuzz::Broken("a refused path loaded");
  }
  return 0;
}
