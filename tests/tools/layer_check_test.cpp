/*
 * Checks the rule that source folders form layers and a file may include only its own layer or
 * those below it. The first test hands single made-up files to CheckFile as text, so no such paths
 * need exist on disk. The second writes a small tree under a temporary root, runs CheckTree over
 * it and compares the formatted message word for word.
 */
#include "tools/layer_check/layer_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/asset_dir.h"

namespace {

// One include and its verdict; both paths are relative to the source root, and the leading folder
// decides the layer.
struct Case {
  const char* file;
  const char* include;
  bool allowed;
};

// Several pairs appear in both directions, such as vfx including gimmicks and gimmicks including
// vfx, so a check that allowed everything or nothing would fail. The bench and fuzz rows show that
// both may use app but not tests.
TEST(LayerCheck, IncludesPointDownTheLayersOnly) {
  const std::vector<Case> cases = {
      {"engine/core/scene.cpp", "engine/core/scene.h", true},
      {"services/ad_service.cpp", "engine/core/scene.h", true},
      {"game/level/level.cpp", "services/system_service.h", true},
      {"gimmicks/pendulum/pendulum.h", "game/level/level.h", true},
      {"gimmicks/pendulum/pendulum.h", "sim/pendulum/node_double.h", true},
      {"vfx/ice/ice.cpp", "gimmicks/tweens/tween_move.h", true},
      {"app/run.cpp", "vfx/register.h", true},
      {"tests/app/run_test.cpp", "app/run.h", true},
      {"bench/scene.cpp", "app/run.h", true},
      {"engine/core/scene.cpp", "services/system_service.h", false},
      {"services/ad_service.cpp", "game/main/main.h", false},
      {"game/level/level.cpp", "gimmicks/pendulum/pendulum.h", false},
      {"gimmicks/props/button.cpp", "vfx/ice/ice.h", false},
      {"vfx/ice/ice.cpp", "app/run.h", false},
      {"app/run.cpp", "tests/support/asset_dir.h", false},
      {"bench/scene.cpp", "tests/support/asset_dir.h", false},
      {"fuzz/save.cpp", "app/engine_setup.h", true},
      {"fuzz/save.cpp", "tests/support/asset_dir.h", false},
      {"sim/pendulum/n_pendulum_simulator_double.h", "engine/math/math.h", false},
      {"game/level/level.cpp", "nlohmann/json.hpp", true},  // not ours
      {"docs/notes.cpp", "app/run.h", true},                 // outside the source folders
  };
  for (const Case& c : cases) {
    const std::string text = "// x\n#include <vector>\n\n#  include \"" + std::string(c.include) + "\"  // why\n";
    const auto found = layer_check::CheckFile(c.file, text);
    if (c.allowed) {
      EXPECT_TRUE(found.empty()) << c.file << " -> " << c.include;
    } else {
      // An assert rather than an expect, because found[0] is read next and must exist.
      ASSERT_EQ(found.size(), 1u) << c.file << " -> " << c.include;
      EXPECT_EQ(found[0].line, 4) << c.file;
      EXPECT_EQ(found[0].included, c.include);
    }
  }
}

TEST(LayerCheck, APlantedUpwardIncludeInATreeIsNamedByFileAndLine) {
  testing_support::AssetDir tree;
  tree.Write("engine/core/a.h", "#pragma once\n#include \"engine/core/b.h\"\n");
  tree.Write("game/level/level.cpp", "#include \"game/level/level.h\"\n#include \"engine/core/a.h\"\n");
  tree.Write("engine/core/b.h", "#pragma once\n\n#include \"game/level/level.h\"\n");  // planted
  tree.Write("tests/game/level_test.cpp", "#include \"gimmicks/x.h\"\n");
  // Holds the same upward include as b.h, so the single finding below also proves that the file's
  // extension is looked at.
  tree.Write("engine/core/notes.txt", "#include \"game/level/level.h\"\n");  // not a source file

  const auto found = layer_check::CheckTree(tree.root());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(layer_check::Format(found[0]),
            "engine/core/b.h:3: engine may not include game (it lies above engine) (#include \"game/level/level.h\")");

  // Writing the same path again replaces the planted include, which shows that it alone caused the
  // finding.
  tree.Write("engine/core/b.h", "#pragma once\n");
  EXPECT_TRUE(layer_check::CheckTree(tree.root()).empty());
}

}  // namespace
