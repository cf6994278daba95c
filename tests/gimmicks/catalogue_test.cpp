// Every component the gimmick layer registers is placed by at least one level of the level tables
// (in the level itself or in a prefab it uses), so none is left without a level that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/reflection_types.h"
#include "engine/register.h"
#include "game/register.h"
#include "gimmicks/register.h"

namespace {

namespace fs = std::filesystem;

// Registered components no level places yet. Each line says why; a kit whose piece gains its
// level takes it off the list.
const std::set<std::string> kNotYetShown = {
    "Car", "Loop", "GimiicButton", "TicTacToe",  // machines' pieces awaiting their levels
    "ruvemoto.ReactionObject",  // the base of the reactions, placed only as one of them
    "TweenSetter",              // the tween kit's setter branch, awaiting its level
    "vesolo_mi.Clicker",        // the prop kit's clicker, awaiting its level
};

struct Usage {
  fs::path assets;
  std::set<std::string> types;
  std::set<std::string> loaded;
  std::vector<std::string> problems;

  void Load(const std::string& path) {
    if (!loaded.insert(path).second) return;
    std::ifstream in(assets / (path + ".prefab"));
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
      problems.push_back(path + ": missing or not valid JSON");
      return;
    }
    Walk(doc);
  }
  void Walk(const nlohmann::json& node) {
    if (node.is_object()) {
      if (auto p = node.find("prefab"); p != node.end() && p->is_string()) Load(p->get<std::string>());
      if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (const auto& component : *c)
          if (component.is_object() && component.contains("type") && component["type"].is_string())
            types.insert(component["type"].get<std::string>());
      for (const auto& [key, value] : node.items()) Walk(value);
    } else if (node.is_array()) {
      for (const auto& value : node) Walk(value);
    }
  }
};

}  // namespace

TEST(GimmickCatalogueTest, EveryRegisteredGimmickComponentIsPlacedByALevelOfTheTables) {
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  auto& registry = engine::TypeRegistry::Global();
  const std::vector<std::string> names = registry.ComponentsRegisteredBy(RegisterGimmickTypes);
  ASSERT_FALSE(names.empty());

  Usage usage;
  usage.assets = fs::path(STRETCHY_SOURCE_DIR) / "assets";
  for (const auto& table : fs::directory_iterator(usage.assets / "LevelTables")) {
    std::ifstream in(table.path());
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char ch) { return std::isspace(ch); }), line.end());
      if (!line.empty()) usage.Load("Levels/" + line);
    }
  }
  EXPECT_TRUE(usage.problems.empty()) << ::testing::PrintToString(usage.problems);

  std::vector<std::string> unshown;
  for (const std::string& name : names) {
    const engine::TypeInfo* info = registry.Find(name);
    if (!info || !info->factory) continue;  // an abstract base is never placed itself
    if (!usage.types.count(name) && !kNotYetShown.count(name)) unshown.push_back(name);
  }
  EXPECT_TRUE(unshown.empty()) << "registered gimmick components no level uses: "
                               << ::testing::PrintToString(unshown);
}

TEST(GimmickCatalogueTest, TheRegistryNamesWhatARegistrationCoversEvenWhenRegisteredBefore) {
  RegisterGimmickTypes();
  const auto names = engine::TypeRegistry::Global().ComponentsRegisteredBy(RegisterGimmickTypes);
  EXPECT_NE(std::find(names.begin(), names.end(), "Qen.KillOnTrigger"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Enemy"), names.end()) << "a game type is not the layer's";
}
