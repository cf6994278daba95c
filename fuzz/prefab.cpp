// The prefab loader: one template file among the game's own content, so the paths it names
// (nested prefabs, materials, meshes) resolve as in the game.
#include "app/engine_setup.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/physics/physics_settings.h"
#include "fuzz/fuzz_support.h"

namespace {

// A scratch asset root: the game's assets folder by folder (links), and the input as Fuzz/Input.
const std::filesystem::path& AssetRoot() {
  static const std::filesystem::path root = [] {
    const auto real = engine::Paths::Resolve(std::nullopt, nullptr).assetsPath;
    const auto scratch = fuzz::ScratchDir() / "assets";
    std::filesystem::create_directories(scratch);
    for (const auto& entry : std::filesystem::directory_iterator(real))
      std::filesystem::create_directory_symlink(entry.path(), scratch / entry.path().filename());
    app::RegisterAllTypes();
    engine::Resources settings(real);
    engine::LoadPhysicsSettings(settings);  // content names layers by the project's names
    return scratch;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& root = AssetRoot();
  fuzz::WriteScratch("assets/Fuzz/Input.prefab", fuzz::Text(data, size));
  engine::Resources resources(root);
  if (engine::GameObject* templ = resources.LoadPrefab("Fuzz/Input"))
    if (resources.PrefabPathOf(*templ) != "Fuzz/Input") fuzz::Broken("a loaded template does not know its path");
  return 0;
}
