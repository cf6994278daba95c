// Field checks: loose references load whatever they point at; the owner's check names what is
// wrong, at start in the log and in --validate-assets.
#include "engine/core/field_check.h"

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::FieldProblem;

// Hinge and Latch have no fields: they serve only as two distinct types that the target of a
// reference may or may not carry.
struct Hinge : engine::Component {
  static void Reflect(engine::TypeBuilder<Hinge>&) {}
};
struct Latch : engine::Component {
  static void Reflect(engine::TypeBuilder<Latch>&) {}
};

// A base with a required reference and a subclass adding an optional one and a list.
struct Opener : engine::Component {
  // Declared as a reference to any Object, so a wrong target can still be stored and loaded. The
  // demand for a Hinge exists only in the check below.
  engine::Ref<engine::Object> _hinge;
  static void Reflect(engine::TypeBuilder<Opener>& t) {
    t.Field("_hinge", &Opener::_hinge).Check([](const Opener& o, std::vector<FieldProblem>& out) {
      engine::RequireRef<Hinge>(o._hinge, "_hinge", out);
    });
  }
};
struct Door : Opener {
  engine::Ref<engine::Object> _latch;
  std::vector<engine::Ref<engine::Object>> _extra;
  static void Reflect(engine::TypeBuilder<Door>& t) {
    // Base<Opener>() brings in the base's field and its check, so a Door is also judged on _hinge,
    // and that problem comes before the subclass's own.
    t.Base<Opener>()
        .Field("_latch", &Door::_latch)
        .Field("_extra", &Door::_extra)
        .Check([](const Door& d, std::vector<FieldProblem>& out) {
          // Optional excuses only an unset reference; one that points at something without a Latch
          // is still reported.
          engine::RequireRef<Latch>(d._latch, "_latch", out, /*optional=*/true);
          // Each element is required and named by its index, so an empty second slot is reported
          // as "_extra[1]", while an empty list gives no problem at all.
          for (std::size_t i = 0; i < d._extra.size(); ++i)
            engine::RequireRef<Hinge>(d._extra[i], "_extra[" + std::to_string(i) + "]", out);
        });
  }
};

// The registry is global and each test calls this first, so that it can run alone or in any order.
// Registering the same types again in one process therefore has to be harmless.
void Register() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<Hinge>("Hinge");
  r.RegisterComponent<Latch>("Latch");
  r.RegisterComponent<Opener>("Opener");
  r.RegisterComponent<Door>("Door");
}

// Flattens each problem to "field: problem", so that a failed comparison prints readable text.
std::vector<std::string> Texts(const std::vector<FieldProblem>& problems) {
  std::vector<std::string> out;
  for (const FieldProblem& p : problems) out.push_back(p.field + ": " + p.problem);
  return out;
}

}  // namespace

TEST(FieldCheckTest, ReferencesAreJudgedByWhatTheirTargetCarries) {
  Register();
  engine::Scene scene;
  engine::GameObject& root = scene.CreateGameObject("Room");
  engine::GameObject& post = scene.CreateGameObject("Post", &root.transform());
  // Post carries both types, Wall only a Latch and the Door object neither of them, which gives
  // the table below a right and a wrong target for either field.
  Hinge& hinge = post.AddComponent<Hinge>();
  Latch& latchOnPost = post.AddComponent<Latch>();
  engine::GameObject& wall = scene.CreateGameObject("Wall", &root.transform());
  Latch& latchOnWall = wall.AddComponent<Latch>();
  engine::GameObject& door = scene.CreateGameObject("Door", &root.transform());
  Door& d = door.AddComponent<Door>();

  struct Case {
    const char* name;
    // Either a GameObject or a component may stand here, and null leaves the field unset. A
    // component is judged by the object it sits on, which is why latchOnPost passes as a hinge:
    // Post has one.
    engine::Object* hinge;
    engine::Object* latch;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"the object carrying the type", &post, nullptr, {}},
      {"the component itself", &hinge, &latchOnPost, {}},
      {"another component on the right object", &latchOnPost, nullptr, {}},
      {"empty required field, empty optional one", nullptr, nullptr, {"_hinge: is not set"}},
      {"objects without the type", &wall, &door,
       {"_hinge: points at 'Room/Wall' which has no Hinge", "_latch: points at 'Room/Door' which has no Latch"}},
      {"a component of the wrong object", &latchOnWall, &latchOnWall,
       {"_hinge: points at 'Room/Wall' which has no Hinge"}},
  };
  // One Door serves all cases: both fields are overwritten each time, and _extra stays empty so
  // that it adds no problems.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d._hinge = engine::Ref<engine::Object>(c.hinge);
    d._latch = engine::Ref<engine::Object>(c.latch);
    EXPECT_EQ(Texts(engine::CheckFields(d)), c.expected) << "the base's check first, then the subclass's";
  }
  d._hinge = engine::Ref<engine::Object>(&post);
  // As follows the same rule as the check: from an object to the component on it, from a component
  // to its sibling on the same object, and null when the object has no such component.
  EXPECT_EQ(engine::As<Hinge>(d._hinge), &hinge);
  EXPECT_EQ(engine::As<Latch>(engine::Ref<engine::Object>(&hinge)), &latchOnPost);
  EXPECT_EQ(engine::As<Hinge>(engine::Ref<engine::Object>(&wall)), nullptr);
  // An object reference takes the object a component sits on.
  EXPECT_EQ(engine::As<engine::GameObject>(engine::Ref<engine::Object>(&hinge)), &post);
  EXPECT_EQ(engine::As<engine::GameObject>(engine::Ref<engine::Object>(&wall)), &wall);
  EXPECT_EQ(engine::As<engine::GameObject>(engine::Ref<engine::Object>()), nullptr);
}

TEST(FieldCheckTest, AReportedComponentLogsOneErrorPerProblemWithItsPlace) {
  Register();
  engine::Scene scene;
  engine::GameObject& root = scene.CreateGameObject("Level");
  engine::GameObject& wall = scene.CreateGameObject("Wall", &root.transform());
  Door& d = scene.CreateGameObject("Door", &root.transform()).AddComponent<Door>();
  // Three problems are set up: _hinge is unset, the first extra points at a Wall without a Hinge
  // and the second is empty. The unset _latch is optional and adds none.
  d._extra = {engine::Ref<engine::Object>(&wall), engine::Ref<engine::Object>()};
  engine::testing::LogRecorder log;
  EXPECT_TRUE(engine::ReportFieldProblems(d));
  EXPECT_EQ(log.count(engine::LogType::Error), 3);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Door: Door._hinge: is not set"));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Door: Door._extra[0]: points at 'Level/Wall' which has no Hinge"));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Door: Door._extra[1]: is not set"));

  Opener& fine = scene.CreateGameObject("Fine").AddComponent<Opener>();
  // The Hinge is added to Wall only now, after the report above, which needed Wall to be without
  // one.
  fine._hinge = engine::Ref<engine::Object>(&wall.AddComponent<Hinge>());
  EXPECT_FALSE(engine::ReportFieldProblems(fine));
  // Still the three errors from before: a component without problems returns false and logs
  // nothing.
  EXPECT_EQ(log.count(engine::LogType::Error), 3);
}

TEST(FieldCheckTest, AWrongReferenceLoadsAndValidationNamesFileObjectAndField) {
  Register();
  testing_support::AssetDir assets;
  // The ids link objects within the file: _hinge points at Wall (2) and _latch at the root Room
  // (1), and neither carries the wanted type. The Door is inactive to show that validation does
  // not skip it.
  assets.Write("Levels/room.prefab", R"({
    "name": "Room", "id": 1,
    "children": [
      {"name": "Wall", "id": 2},
      {"name": "Door", "id": 3, "active": false,
       "components": [{"type": "Door", "fields": {"_hinge": {"id": 2}, "_latch": {"id": 1}}}]}
    ]})");
  engine::Scene scene;
  // The asset directory is declared before the scene, so it is destroyed after it and the files
  // outlive the system that reads them.
  engine::Resources& resources = scene.AddSystem<engine::Resources>(assets.root());
  EXPECT_EQ(resources.ValidateAll(),
            (std::vector<std::string>{
                "Levels/room.prefab: Room/Door: Door._hinge: points at 'Room/Wall' which has no Hinge",
                "Levels/room.prefab: Room/Door: Door._latch: points at 'Room' which has no Latch"}))
      << "inactive objects are checked too";
  EXPECT_NE(resources.LoadPrefab("Levels/room"), nullptr) << "the level still loads";
}
