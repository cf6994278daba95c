/*
 * Resolves the assets that content names only by a string and collects a line of text for each
 * such name that leads nowhere. Three passes, over level tables, unlock tables and enemy animation
 * names, append to one shared list, so the result keeps that order. A table or prefab that cannot
 * be loaded or read is passed over without a line, and the pass goes on with the next one.
 */
#include "app/content_references.h"

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/json_asset.h"
#include "engine/core/resources.h"
#include "engine/ui/image.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace app {

namespace {

void CheckLevelTables(engine::Resources& resources, std::vector<std::string>& problems) {
  for (const std::string& path : resources.List("LevelTables", typeid(engine::TextAsset))) {
    auto table = resources.Load<engine::TextAsset>(path);
    if (!table) continue;  // the file's own problem is reported by its loader
    const std::vector<std::string> levels = ParseLevelTable(table->text);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      // The entry goes to the loader as it stands, with no folder put before it.
      const engine::GameObject* level = resources.LoadPrefab(levels[i]);
      // Entries count from 1 in the message: index 0 of the parsed list reads as entry 1.
      const std::string place = path + ".txt: entry " + std::to_string(i + 1) + ": ";
      if (!level)
        problems.push_back(place + "level '" + levels[i] + "' not found or broken");
      else if (!level->GetComponent<Level>())
        problems.push_back(place + "'" + levels[i] + "' has no Level component");
    }
  }
}

void CheckUnlockTables(engine::Resources& resources, std::vector<std::string>& problems) {
  for (const std::string& path : resources.List("HandUnlockTables", typeid(engine::JsonAsset))) {
    auto table = resources.Load<engine::JsonAsset>(path);
    // The tests run left to right, so the key is looked up only in an object that has it.
    if (!table || !table->json.is_object() || !table->json.contains("hands") || !table->json["hands"].is_array()) continue;
    const engine::Json& hands = table->json["hands"];
    for (std::size_t i = 0; i < hands.size(); ++i) {
      if (!hands[i].is_object() || !hands[i].contains("name") || !hands[i]["name"].is_string()) continue;
      const std::string name = hands[i]["name"];
      // The index counts from 0 here, as in the JSON array, unlike the entry numbers of the level
      // tables.
      const std::string place = path + ".json: hands[" + std::to_string(i) + "]: ";
      // Template and picture are tested separately, so one hand can add two lines.
      if (!resources.LoadPrefab("Hands/" + name)) problems.push_back(place + "hand 'Hands/" + name + "' not found or broken");
      if (!resources.Load<engine::Sprite>("HandImages/Big/" + name))
        problems.push_back(place + "picture 'HandImages/Big/" + name + "' not found (./dev hand-pictures draws it)");
    }
  }
}

void CheckAnimationNames(engine::Resources& resources, std::vector<std::string>& problems) {
  for (const char* folder : {"Levels", "RewardLevels", "Enemies"}) {
    for (const std::string& path : resources.List(folder, typeid(engine::GameObject))) {
      const engine::GameObject* root = resources.LoadPrefab(path);
      if (!root) continue;
      // The true takes in inactive parts, so an enemy that starts switched off is checked too.
      for (const Enemy* enemy : root->GetComponentsInChildren<Enemy>(true)) {
        // No name means no reference. A name such as "Run" has to load as "Animations/Run".
        if (enemy->animationName.empty() || resources.Load<engine::AnimationClip>("Animations/" + enemy->animationName))
          continue;
        problems.push_back(path + ".prefab: " + enemy->gameObject().name() + ": Enemy.animationName: clip 'Animations/" +
                           enemy->animationName + "' not found");
      }
    }
  }
}

}  // namespace

std::vector<std::string> CheckNamedReferences(engine::Resources& resources) {
  std::vector<std::string> problems;
  CheckLevelTables(resources, problems);
  CheckUnlockTables(resources, problems);
  CheckAnimationNames(resources, problems);
  return problems;
}

}  // namespace app
