// The reference fields of the reaction, machine and motion kits: an empty one, or one naming the wrong kind
// of object, loads, is listed by the asset check as `path: place: problem`, is logged once at start,
// and costs only its own gimmick while the rest of the level plays on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/register.h"
#include "game/register.h"
#include "gimmicks/register.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

struct Case {
  const char* name;
  const char* component;  // placed on Level/Broken; Level/Guard is an enemy (id 1), Level/Crate a bare box (id 2)
  const char* problem;    // what the check says of it, after "Level/Broken: "
};

const Case kCases[] = {
    {"empty enemy", R"({"type": "ruvemoto.ReactionEnemy", "fields": {"death": true}})",
     "ruvemoto.ReactionEnemy.enemy: is not set"},
    {"enemy that is a crate", R"({"type": "ruvemoto.ReactionEnemy", "fields": {"enemy": {"id": 2}}})",
     "ruvemoto.ReactionEnemy.enemy: points at 'Level/Crate' which has no Enemy"},
    {"renderer that is an enemy", R"({"type": "ruvemoto.ReactionMaterials", "fields": {"meshRenderer": {"id": 1}}})",
     "ruvemoto.ReactionMaterials.meshRenderer: points at 'Level/Guard' which has no MeshRenderer"},
    {"cascade that is no reaction", R"({"type": "ruvemoto.ReactionProp", "fields": {"cascades": [{"id": 2}]}})",
     "ruvemoto.ReactionProp.cascades[0]: points at 'Level/Crate' which has no ruvemoto.ReactionObject"},
    {"empty pusher", R"({"type": "Factory", "fields": {"distance": 1}})", "Factory.pusher: is not set"},
    {"rider without a body", R"({"type": "Car", "fields": {"enemy": {"id": 2}, "speed": 0}})",
     "Car.enemy: points at 'Level/Crate' which has no Rigidbody"},
    {"seat body that is an enemy", R"({"type": "Sit", "fields": {"seat": {"id": 2}, "rb": {"id": 1}}})",
     "Sit.rb: points at 'Level/Guard' which has no Rigidbody"},
    {"clock hand without a body", R"({"type": "bs_2_clock", "fields": {"longHand": {"id": 2}, "_rotation": [0, 0, -360]}})",
     "bs_2_clock.longHand: points at 'Level/Crate' which has no Rigidbody"},
    {"dodger without a body", R"({"type": "Doge", "fields": {"_move": [0, 0, 1]}})",
     "Doge.rb: is not set, and its object has no Rigidbody"},
    {"circling enemy that is a crate", R"({"type": "dv_1", "fields": {"enemy": {"id": 2}}})",
     "dv_1.enemy: points at 'Level/Crate' which has no Enemy"},
    {"ring stack short of templates", R"({"type": "Rings", "fields": {"rings": [{"id": 2}, {"id": 2}], "ringNumber": 6}})",
     "Rings.rings: ringNumber 6 needs at least 3 templates; it has 2"},
};

// The same line about the played copy, whose root is named after the template.
std::string InPlayed(std::string line, const engine::GameObject& root) {
  const std::string from = "Level/", to = root.name() + "/";
  for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
    line.replace(at, from.size(), to);
  return line;
}

}  // namespace

TEST(KitReferencesTest, AWrongOrEmptyReferenceIsReportedAndTheLevelPlaysOn) {
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  RegisterGimmickTypes();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing_support::AssetDir assets;
    assets.Write("Levels/kit.prefab", std::string(R"({
      "name": "Level",
      "children": [
        {"name": "Guard", "id": 1, "components": [{"type": "Enemy"}]},
        {"name": "Crate", "id": 2, "components": [{"type": "BoxCollider"}]},
        {"name": "Mover", "components": [{"type": "SimpleMove", "fields": {
           "isUseDefaultValue": false, "targetVector": [1, 0, 0], "behaveDuration": 0.5, "isUseOnStart": true}}]},
        {"name": "Broken", "components": [)") + c.component + "]}]}");
    kit_test::KitScene s;
    engine::Resources& resources = s.scene.AddSystem<engine::Resources>(assets.root());
    EXPECT_EQ(resources.ValidateAll(), std::vector<std::string>{std::string("Levels/kit.prefab: Level/Broken: ") + c.problem});

    engine::testing::LogRecorder log;
    engine::GameObject* level = resources.InstantiatePrefab("Levels/kit", s.scene);
    ASSERT_NE(level, nullptr) << "the file loads";
    s.RunSeconds(1);
    EXPECT_EQ(log.count(engine::LogType::Error), 1);
    EXPECT_TRUE(log.contains(engine::LogType::Error, InPlayed("Level/Broken: " + std::string(c.problem), *level)));
    kit_test::ExpectVectorNear(level->transform().Find("Mover")->position(), {1, 0, 0}, 1e-3f);
  }
}
