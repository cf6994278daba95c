// Content as data: prefabs, references, nested instances, editor-wired events, validation.
#include <gtest/gtest.h>

#include "engine/core/json_record.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/content_types.h"
#include "tests/support/log_recorder.h"

using namespace engine;
using testing_support::AssetDir;
using testing_support::Mood;
using testing_support::Spinner;
using testing_support::Stats;
using testing_support::Target;
using LogRecorder = engine::testing::LogRecorder;

namespace {

// Two objects with a Target each. The ids count within this file alone, so a file that nests the
// crate can use 1 and 2 again for its own objects.
const char* kCrate = R"({
  "name": "Crate", "id": 1,
  "components": [{"type": "Target"}],
  "children": [{"name": "Lid", "id": 2, "transform": {"position": [0, 1, 0]}, "components": [{"type": "Target"}]}]
})";

// A figure with every field kind, a nested crate with overrides, internal and asset references.
const char* kDummy = R"({
  "name": "Dummy", "id": 1, "layer": 3, "tag": "Enemy",
  "components": [{"type": "Spinner", "id": 10, "fields": {
      "spinning": true, "count": 7, "speed": 2.5, "precise": 0.125, "label": "hello",
      "mood": "Angry", "axis": [1, 0, 0], "tilt": [0, 90, 0], "tint": "#FF000080",
      "steps": [1, 2, 3], "weights": [0.5, 0.25, 0.25],
      "stats": {"hp": 3, "tags": ["boss"]}, "history": [{"hp": 1}, {"speed": 4}],
      "buddy": {"id": 3}, "pivot": {"id": 2}, "target": {"id": 4, "path": "Lid"},
      "crowd": [{"id": 2}, null, {"id": 4}],
      "spawn": {"prefab": "Props/Crate"},
      "note": "Texts/hello",
      "curve": {"keys": [[0, 0, 0, 2], [1, 2, 2, 0]]},
      "ease": "OutBack",
      "onSpin": [{"target": {"id": 4}, "component": "Target", "method": "SetCount", "arg": 5},
                 {"target": {"id": 4, "path": "Lid"}, "component": "Target", "method": "Hit"},
                 {"target": {"id": 3}, "method": "SetActive", "arg": false}]
  }}],
  "children": [
    {"name": "Body", "id": 2, "transform": {"position": [0, 2, 0], "scale": [2, 2, 2]},
     "children": [{"name": "Arm", "id": 3}]},
    {"prefab": "Props/Crate", "id": 4, "name": "Box", "transform": {"position": [5, 0, 0]},
     "overrides": [{"path": "Lid", "active": false, "transform": {"position": [0, 3, 0]}}]}
  ]
})";

// Gives each test its own asset directory, a scene with a Resources system over it, and a list
// that records the calls made on Target components. Tests may write more files at any point before
// they load them.
struct ContentTest : ::testing::Test {
  AssetDir assets;
  Scene scene;
  Resources* resources = nullptr;
  std::vector<std::string> calls;

  // The component types are registered before anything loads, because prefab files refer to them
  // by name.
  ContentTest() {
    testing_support::RegisterContentTestTypes();
    resources = &scene.AddSystem<Resources>(assets.root());
    Target::calls = &calls;
    assets.Write("Props/Crate.prefab", kCrate);
    assets.Write("Enemies/Dummy.prefab", kDummy);
    assets.Write("Texts/hello.txt", "hi there");
  }
  // The members are destroyed after this body, and the list goes before the scene. Clearing the
  // shared pointer first keeps it from pointing at a dead list while the scene is torn down, and
  // from leaking into the next test.
  ~ContentTest() override { Target::calls = nullptr; }
};

}  // namespace

TEST_F(ContentTest, EveryFieldKindLoads) {
  // This is the template that Resources keeps, not an object in the scene. Loading the same path
  // again gives the same pointer, which the checks on nested prefabs rely on.
  GameObject* templ = resources->LoadPrefab("Enemies/Dummy");
  ASSERT_NE(templ, nullptr);
  const Spinner& s = *templ->GetComponent<Spinner>();
  EXPECT_TRUE(s.spinning);
  EXPECT_EQ(s.count, 7);
  EXPECT_FLOAT_EQ(s.speed, 2.5f);
  EXPECT_DOUBLE_EQ(s.precise, 0.125);
  EXPECT_EQ(s.label, "hello");
  EXPECT_EQ(s.mood, Mood::Angry);
  EXPECT_EQ(s.axis, Vector3(1, 0, 0));
  // Compared by the angle between them, since a quaternion and its negation stand for the same
  // rotation and the components carry rounding.
  EXPECT_NEAR(Quat::Angle(s.tilt, Quat::Euler(0, 90, 0)), 0.0f, 1e-3f);
  // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(s.tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(s.steps, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(s.weights[1], 0.25f);
  EXPECT_EQ(s.stats.hp, 3);
  EXPECT_FLOAT_EQ(s.stats.speed, 1.5f) << "missing record keys keep their defaults";
  EXPECT_EQ(s.stats.tags, (std::vector<std::string>{"boss"}));
  ASSERT_EQ(s.history.size(), 2u);
  EXPECT_FLOAT_EQ(s.history[1].speed, 4.0f);
  EXPECT_EQ(s.note->text, "hi there");
  EXPECT_FLOAT_EQ(s.curve.Evaluate(1.0f), 2.0f);
  EXPECT_EQ(s.ease, Ease::OutBack);
  EXPECT_EQ(s.spawn.get(), resources->LoadPrefab("Props/Crate"));
  EXPECT_EQ(templ->layer(), 3);
  EXPECT_EQ(templ->tag(), "Enemy");
  EXPECT_EQ(templ->transform().Find("Box")->position(), Vector3(5, 0, 0));
  EXPECT_FALSE(templ->transform().Find("Box/Lid")->gameObject().activeSelf()) << "override applied";
  EXPECT_EQ(templ->transform().Find("Box/Lid")->localPosition(), Vector3(0, 3, 0));
  EXPECT_EQ(resources->LoadPrefab("Props/Crate")->transform().Find("Lid")->localPosition(), Vector3(0, 1, 0))
      << "overrides change the instance, never the nested template";
}

// Makes two copies of one template and checks that references to objects within the prefab lead
// into the same copy, while references to other prefabs and to assets stay shared. With a single
// copy, a reference that leaked into a sibling would go unnoticed.
TEST_F(ContentTest, EachCopyReferencesIntoItself) {
  GameObject* templ = resources->LoadPrefab("Enemies/Dummy");
  ASSERT_NE(templ, nullptr);
  GameObject& a = scene.Instantiate(*templ);
  GameObject& b = scene.Instantiate(*templ);
  EXPECT_EQ(a.name(), "Dummy(Clone)");
  // Both copies have the same name, and the lookup returns the one made first.
  EXPECT_EQ(scene.Find("Dummy(Clone)/Body/Arm"), &a.transform().Find("Body/Arm")->gameObject());
  for (GameObject* copy : {&a, &b}) {
    SCOPED_TRACE(copy == &a ? "first copy" : "second copy");
    const Spinner& s = *copy->GetComponent<Spinner>();
    EXPECT_EQ(s.buddy.get(), &copy->transform().Find("Body/Arm")->gameObject());
    EXPECT_EQ(s.pivot.get(), copy->transform().Find("Body"));
    EXPECT_EQ(s.target.get(), copy->transform().Find("Box/Lid")->gameObject().GetComponent<Target>());
    ASSERT_EQ(s.crowd.size(), 3u);
    EXPECT_EQ(s.crowd[0].get(), &copy->transform().Find("Body")->gameObject());
    // The null entry keeps its place in the list, so the indices of the entries after it do not
    // shift.
    EXPECT_FALSE(s.crowd[1]);
    EXPECT_EQ(s.spawn.get(), resources->LoadPrefab("Props/Crate")) << "outside references keep their target";
    EXPECT_EQ(s.note.get(), templ->GetComponent<Spinner>()->note.get()) << "assets are shared";
    EXPECT_EQ(copy->transform().Find("Box")->gameObject().GetComponent<Target>()->awakeCount, 1);
    EXPECT_EQ(copy->transform().Find("Box/Lid")->gameObject().GetComponent<Target>()->awakeCount, 0)
        << "the lid is inactive";
  }
  EXPECT_EQ(templ->GetComponent<Spinner>()->buddy.get(), &templ->transform().Find("Body/Arm")->gameObject());
  EXPECT_EQ(templ->transform().Find("Box")->gameObject().GetComponent<Target>()->awakeCount, 0)
      << "templates never wake";
}

// Follows one event from the prefab file through Invoke, then with a target destroyed, and last
// builds an event in code to check how arguments are matched to the method.
TEST_F(ContentTest, EventsCallInOrderWithTheirArguments) {
  GameObject& copy = *resources->InstantiatePrefab("Enemies/Dummy", scene);
  copy.transform().Find("Box")->gameObject().setName("Box");
  copy.GetComponent<Spinner>()->onSpin.Invoke();
  // Two entries for three calls: SetActive acts on the game object, not on a Target, so it leaves
  // no record here and is checked by its effect on the arm.
  EXPECT_EQ(calls, (std::vector<std::string>{"Box.SetCount 5", "Lid.Hit"}));
  EXPECT_FALSE(copy.transform().Find("Body/Arm")->gameObject().activeSelf()) << "the third call";

  // A destroyed target is skipped; the others still run.
  calls.clear();
  // Destroys the lid at once, so the very next Invoke already meets a dead target.
  scene.DestroyImmediate(copy.transform().Find("Box/Lid")->gameObject());
  copy.GetComponent<Spinner>()->onSpin.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"Box.SetCount 5"}));

  // Wired in code.
  PersistentEvent e;
  Target& t = *copy.transform().Find("Box")->gameObject().GetComponent<Target>();
  LogRecorder logs;
  EXPECT_TRUE(e.AddCall(t, "SetSpeed", 2));  // an int constant widens to float
  EXPECT_TRUE(e.AddCall(t, "SetLabel", std::string("go")));
  EXPECT_TRUE(e.AddCall(t, "Attach", Ref<GameObject>(copy)));
  // A call with the wrong argument type or an unknown method is turned down when it is added. Each
  // logs one error, hence the count of 2, and neither shows up when the event is invoked below.
  EXPECT_FALSE(e.AddCall(t, "SetCount", std::string("five")));
  EXPECT_FALSE(e.AddCall(t, "Nope"));
  EXPECT_EQ(logs.count(LogType::Error), 2);
  calls.clear();
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"Box.SetSpeed 2.000000", "Box.SetLabel go", "Box.Attach Dummy(Clone)"}));
}

// Writes a template to JSON, builds a second template from that JSON and writes it again. If the
// two texts match, nothing that the writer puts out is lost or altered by the reader. Comparing
// with the hand-written source would not work as well, since the same content can be written in
// more than one way.
TEST_F(ContentTest, WritingBackIsAFixedPoint) {
  GameObject* templ = resources->LoadPrefab("Enemies/Dummy");
  ASSERT_NE(templ, nullptr);
  // Turns a pointer to a template back into its path, which lets a prefab reference be written as
  // {"prefab": "Props/Crate"}.
  auto pathOf = [&](const GameObject& g) { return resources->PrefabPathOf(g); };
  const Json first = WritePrefab(*templ, pathOf);
  EXPECT_EQ(first["components"][0]["fields"]["spawn"], Json({{"prefab", "Props/Crate"}}));
  EXPECT_EQ(first["components"][0]["fields"]["note"], "Texts/hello");

  ReadContext ctx;
  // No such file exists; the JSON is passed in directly and the name only labels it.
  ctx.file = "written.prefab";
  std::vector<std::string> errors;
  ctx.errors = &errors;
  // Assets and nested prefabs come from the same Resources as the first template, so both builds
  // resolve a path to the same cached object.
  ctx.loadAsset = [&](std::type_index t, const std::string& p) { return resources->LoadAsset(t, p); };
  ctx.loadPrefab = [&](const std::string& p) { return resources->LoadPrefab(p); };
  GameObject* again = BuildPrefab(resources->templates(), first, ctx);
  ASSERT_NE(again, nullptr) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(WritePrefab(*again, pathOf).dump(2), first.dump(2));
}

// A file that nests a prefab may add components and children to its own instance. The test covers
// additions at the root of the instance and, through an override, on an object inside it; in both
// cases the nested template must stay as it was.
TEST_F(ContentTest, AnInstanceTakesComponentsAndChildrenOfTheLevelsOwn) {
  // Id 6 names the flag added here, while id 1 with the path "Lid" starts at the instance and
  // walks into the crate. The crate file has an id 1 of its own, and the two do not clash. The
  // override finds the flag, so overrides are applied after the additions.
  assets.Write("Levels/room.prefab", R"({
    "name": "Room",
    "children": [{"prefab": "Props/Crate", "id": 1, "name": "Box",
                  "components": [{"type": "Spinner", "id": 5, "fields": {"buddy": {"id": 6}, "target": {"id": 1, "path": "Lid"}}}],
                  "children": [{"name": "Flag", "id": 6}],
                  "overrides": [{"path": "Flag", "active": false}]}]
  })");
  GameObject* room = resources->LoadPrefab("Levels/room");
  ASSERT_NE(room, nullptr);
  GameObject& box = room->transform().Find("Box")->gameObject();
  ASSERT_NE(box.GetComponent<Target>(), nullptr) << "the template's own component stays";
  const Spinner& s = *box.GetComponent<Spinner>();
  EXPECT_EQ(s.buddy.get(), &box.transform().Find("Flag")->gameObject());
  EXPECT_FALSE(s.buddy->activeSelf()) << "overrides reach the added child";
  EXPECT_EQ(s.target.get(), box.transform().Find("Lid")->gameObject().GetComponent<Target>());
  EXPECT_EQ(resources->LoadPrefab("Props/Crate")->GetComponent<Spinner>(), nullptr) << "the template is untouched";

  // An override adds to an object deeper in the copy; its additions take ids and are referenced.
  assets.Write("Levels/deep_room.prefab", R"({
    "name": "Room",
    "children": [{"prefab": "Props/Crate", "id": 1, "name": "Box",
                  "overrides": [{"path": "Lid", "components": [{"type": "Spinner", "fields": {"buddy": {"id": 7}}}],
                                 "children": [{"name": "Knob", "id": 7}]},
                                {"path": "Lid/Knob", "active": false}]}]
  })");
  GameObject* deep = resources->LoadPrefab("Levels/deep_room");
  ASSERT_NE(deep, nullptr);
  GameObject& lid = deep->transform().Find("Box/Lid")->gameObject();
  ASSERT_NE(lid.GetComponent<Spinner>(), nullptr);
  EXPECT_NE(lid.GetComponent<Target>(), nullptr) << "the template's own component stays";
  Transform* knob = lid.transform().Find("Knob");
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(lid.GetComponent<Spinner>()->buddy.get(), &knob->gameObject());
  EXPECT_FALSE(knob->gameObject().activeSelf()) << "a later override reaches the added child";
  EXPECT_EQ(resources->LoadPrefab("Props/Crate")->transform().Find("Lid/Knob"), nullptr) << "the template is untouched";

  // Neither the root nor the instance has a name, so the expected messages fall back to
  // "GameObject" for the root and to the prefab path for the instance.
  assets.Write("Levels/bad_room.prefab", R"({"children": [{"prefab": "Props/Crate", "components": 3, "children": {}}]})");
  assets.Write("Levels/bad_deep_room.prefab",
               R"({"children": [{"prefab": "Props/Crate", "overrides": [{"path": "Nope", "children": [{"name": "K"}]}]}]})");
  const auto problems = resources->ValidateAll();
  // Each message must be present in full, but its position in the list and any further problems
  // are left open.
  for (const char* expected : {"Levels/bad_room.prefab: GameObject/Props/Crate: components: expected an array, got a number (3)",
                               "Levels/bad_room.prefab: GameObject/Props/Crate: children: expected an array, got an object",
                               "Levels/bad_deep_room.prefab: GameObject/Props/Crate: overrides[0]: no object at path 'Nope' in the instance"})
    EXPECT_NE(std::find(problems.begin(), problems.end(), expected), problems.end()) << expected;
}

// Copies an object built in code rather than loaded from a file. References to the object itself
// and its child must move to the copy, and the one to an unrelated object must stay.
TEST_F(ContentTest, InstantiatingALiveObjectRemapsInsideAndKeepsOutside) {
  GameObject& outside = scene.CreateGameObject("Outside");
  GameObject& root = scene.CreateGameObject("Root");
  GameObject& child = scene.CreateGameObject("Child", &root.transform());
  // Starts inactive so that the event has something to change: after Invoke the copied child is
  // active while the original is still off, which tells the two targets apart.
  child.SetActive(false);
  Spinner& s = root.AddComponent<Spinner>();
  s.buddy = Ref<GameObject>(child);
  s.crowd = {Ref<GameObject>(outside), Ref<GameObject>(root)};
  s.onSpin.AddCall(child, "SetActive", true);
  root.transform().setPosition({1, 2, 3});

  // Copying a component copies the whole object that holds it, children included, and returns the
  // matching component on the new object.
  Spinner& copy = scene.Instantiate(s);
  GameObject& copyRoot = copy.gameObject();
  EXPECT_NE(&copyRoot, &root);
  EXPECT_EQ(copyRoot.transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(copy.buddy.get(), &copyRoot.transform().Find("Child")->gameObject());
  EXPECT_EQ(copy.crowd[0].get(), &outside);
  EXPECT_EQ(copy.crowd[1].get(), &copyRoot);
  EXPECT_FALSE(copy.buddy->activeSelf());
  copy.onSpin.Invoke();
  EXPECT_TRUE(copy.buddy->activeSelf()) << "the event's target was remapped";
  EXPECT_FALSE(child.activeSelf());
}

// ---- broken content ----

TEST_F(ContentTest, EveryBrokenFixtureNamesFileAndPlace) {
  struct Case {
    const char* name;
    const char* json;
    const char* expected;  // a substring of the first problem
  };
  // Each case has one mistake, and the expected text gives the file, the path of object names,
  // then the field. Some leave out the file part, as the check looks for a substring. For JSON
  // that cannot be parsed, line and column count from 1 and point at the start of the bad token:
  // 1e400 begins at column 45.
  const Case cases[] = {
      {"unknown component", R"({"name": "R", "components": [{"type": "Nope"}]})",
       "Broken/f.prefab: R: components[0]: unknown component type 'Nope'"},
      {"unknown field", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"sped": 1}}]})",
       "Broken/f.prefab: R: Spinner.sped: unknown field of Spinner"},
      {"wrong type", R"({"name": "R", "children": [{"name": "C", "components": [{"type": "Spinner", "fields": {"speed": "fast"}}]}]})",
       "Broken/f.prefab: R/C: Spinner.speed: expected a number, got a string (\"fast\")"},
      {"whole number expected", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"count": 1.5}}]})",
       "R: Spinner.count: expected a whole number, got 1.5"},
      {"nested record field", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"history": [{"hp": "x"}]}}]})",
       "R: Spinner.history[0].hp: expected a whole number"},
      {"unknown record field", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"stats": {"mana": 3}}}]})",
       "R: Spinner.stats.mana: unknown field of Stats"},
      {"bad enum", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"mood": "Happy"}}]})",
       "R: Spinner.mood: expected one of Mood (Calm, Angry, Sleepy), got \"Happy\""},
      {"bad ease", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"ease": "OutWobble"}}]})",
       "R: Spinner.ease: expected one of Ease"},
      {"array length", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"weights": [1, 2]}}]})",
       "R: Spinner.weights: expected an array of exactly 3 values, got 2"},
      {"vector element", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"axis": [1, "up", 0]}}]})",
       "R: Spinner.axis[1]: expected a number"},
      {"bad colour", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"tint": "red"}}]})",
       "R: Spinner.tint: expected a colour"},
      {"missing id", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"buddy": {"id": 99}}}]})",
       "R: Spinner.buddy: no object or component with id 99 in this file"},
      {"reference without the component", R"({"name": "R", "id": 1, "components": [{"type": "Spinner", "fields": {"target": {"id": 1}}}]})",
       "R: Spinner.target: reference {\"id\":1} has no Target"},
      {"bad reference path", R"({"name": "R", "id": 1, "components": [{"type": "Spinner", "fields": {"buddy": {"id": 1, "path": "Nope"}}}]})",
       "R: Spinner.buddy: reference {\"id\":1,\"path\":\"Nope\"}: no object at that path"},
      {"missing asset", R"({"name": "R", "components": [{"type": "Spinner", "fields": {"note": "Texts/none"}}]})",
       "R: Spinner.note: asset 'Texts/none' not found"},
      {"missing nested prefab", R"({"name": "R", "children": [{"prefab": "Props/None"}]})",
       "Broken/f.prefab: R/Props/None: prefab: prefab 'Props/None' not found or broken"},
      {"self-including prefab", R"({"name": "R", "children": [{"prefab": "Broken/f"}]})",
       "Broken/f.prefab: prefab includes itself"},
      {"duplicate id", R"({"name": "R", "id": 1, "children": [{"name": "C", "id": 1}]})",
       "Broken/f.prefab: R/C: id: id 1 is used twice"},
      {"unknown layer", R"({"name": "R", "layer": "Nope"})", "Broken/f.prefab: R: layer: unknown layer name \"Nope\""},
      {"unknown object key", R"({"name": "R", "colour": 1})", "Broken/f.prefab: R: unknown key 'colour' of an object"},
      {"unknown transform key", R"({"name": "R", "transform": {"pos": [0, 0, 0]}})",
       "Broken/f.prefab: R: transform.pos: unknown key of a transform"},
      {"event method", R"({"name": "R", "id": 1, "components": [{"type": "Target"}, {"type": "Spinner", "fields": {"onSpin": [{"target": {"id": 1}, "component": "Target", "method": "Explode"}]}}]})",
       "R: Spinner.onSpin[0]: call 'Target.Explode' on 'R': Target has no operation 'Explode'"},
      {"event argument", R"({"name": "R", "id": 1, "components": [{"type": "Target"}, {"type": "Spinner", "fields": {"onSpin": [{"target": {"id": 1}, "component": "Target", "method": "SetCount", "arg": "five"}]}}]})",
       "R: Spinner.onSpin[0]: call 'Target.SetCount' on 'R' takes an int, got \"five\""},
      {"event target type", R"({"name": "R", "id": 1, "components": [{"type": "Spinner", "fields": {"onSpin": [{"target": {"id": 1}, "component": "Target", "method": "Hit"}]}}]})",
       "R: Spinner.onSpin[0]: call 'Target.Hit': 'R' has no Target"},
      {"override path", R"({"name": "R", "children": [{"prefab": "Props/Crate", "overrides": [{"path": "Nope", "active": false}]}]})",
       "Broken/f.prefab: R/Props/Crate: overrides[0]: no object at path 'Nope' in the instance"},
      {"override field", R"({"name": "R", "children": [{"prefab": "Props/Crate", "overrides": [{"path": "Lid", "component": "Spinner", "fields": {}}]}]})",
       "overrides[0]: 'Lid' has no component 'Spinner' to override"},
      {"not JSON", "{\"name\": \"R\",\n  oops}", "Broken/f.prefab: not valid JSON: line 2, column 3: "},
      {"number too large", "{\"name\": \"R\", \"transform\": {\"position\": [0, 1e400, 0]}}",
       "Broken/f.prefab: not valid JSON: line 1, column 45: number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory and a fresh Resources for each case, since a failed load is remembered and
    // every case uses the same path.
    AssetDir dir;
    dir.Write("Props/Crate.prefab", kCrate);
    dir.Write("Broken/f.prefab", c.json);
    Scene local;
    Resources& res = local.AddSystem<Resources>(dir.root());
    LogRecorder logs;
    const std::size_t before = res.templates().objectCount();
    EXPECT_EQ(res.LoadPrefab("Broken/f"), nullptr);
    // Stops the test when nothing was logged, because front() on an empty list below would be
    // undefined.
    ASSERT_GE(logs.count(LogType::Error), 1);
    // Only the first error is compared. One mistake may cause more errors after it, and those are
    // not pinned down here.
    const std::string first = logs.entries().front().message;
    EXPECT_NE(first.find(c.expected), std::string::npos) << first;
    // The crate is a valid prefab that some cases load on the way, and it rightly stays cached.
    // Loading it here in every case makes the sum the same: the crate and its lid add 2 objects,
    // and the broken prefab must add none.
    const std::size_t crateObjects = res.LoadPrefab("Props/Crate") ? 2 : 0;
    EXPECT_EQ(res.templates().objectCount(), before + crateObjects) << "nothing half-built is kept";
    // Asked again, a broken prefab stays broken without logging again.
    logs.clear();
    EXPECT_EQ(res.LoadPrefab("Broken/f"), nullptr);
    EXPECT_EQ(logs.count(LogType::Error), 0);
  }
}

// Feeds paths that are absolute, climb upwards, use backslashes, have empty or "." segments, are
// empty, or contain control characters. Each has to be refused before it is looked up.
TEST_F(ContentTest, PathsThatLeaveTheRootAreRefused) {
  // This file really exists one level above the root, so a null result for "../outside" comes from
  // the refusal and not from a missing file.
  assets.Write("../outside.txt", "secret");
  using namespace std::string_literals;
  // A NUL byte would end the name the system sees: "Texts/hello.txt\0" opened Texts/hello.txt under
  // another cache key and past the extension's kind.
  const std::string bad[] = {"../outside", "/etc/passwd", "Texts/../../outside", "Texts//hello", "./Texts/hello",
                             "C:\\x", "Texts\\hello", "", "Texts/hello.txt\0"s, "Texts/hello\0/x"s, "Texts/hel\x01lo",
                             "Texts/hello\n"};
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    LogRecorder logs;
    EXPECT_EQ(resources->Load<TextAsset>(path), nullptr);
    EXPECT_EQ(resources->LoadPrefab(path), nullptr);
    // One error from each of the two loaders. A path that was merely not found would log nothing,
    // as the next test shows.
    EXPECT_EQ(logs.count(LogType::Error), 2);
    EXPECT_TRUE(logs.contains(LogType::Error, "refused"));
  }
  // The file lies beside the asset directory rather than in it, so the test removes it by hand.
  std::filesystem::remove(assets.root() / ".." / "outside.txt");
}

// A well-formed path with nothing behind it gives null and no log entry, which sets it apart from
// a refused path and from a file that exists but is broken.
TEST_F(ContentTest, MissingResourcesReturnEmptyQuietly) {
  LogRecorder logs;
  EXPECT_EQ(resources->Load<TextAsset>("Texts/none"), nullptr);
  EXPECT_EQ(resources->LoadPrefab("Levels/none"), nullptr);
  EXPECT_EQ(logs.entries().size(), 0u);
}

TEST_F(ContentTest, CacheUnloadAndListing) {
  assets.Write("Texts/b.txt", "b");
  assets.Write("Texts/a.txt", "a");
  assets.Write("Texts/sub/c.txt", "c");
  auto first = resources->Load<TextAsset>("Texts/hello");
  EXPECT_EQ(first, resources->Load<TextAsset>("Texts/hello")) << "cached";
  auto all = resources->LoadAll<TextAsset>("Texts");
  // Texts holds a, b and hello, and the file in the sub folder is not counted. The results come
  // sorted by path, so index 0 is a and index 2 is hello.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->text, "a");
  EXPECT_EQ(all[2]->text, "hi there");
  // The list shares ownership of what it holds, so it has to be emptied before the unload. After
  // that, only hello is still held, through first.
  all.clear();
  resources->UnloadUnusedAssets();
  EXPECT_EQ(resources->cachedAssetCount(), 1u) << "only the one still held stays";
  EXPECT_EQ(resources->LoadAllPrefabs("Props").size(), 1u);
}

TEST_F(ContentTest, AByteOrderMarkIsNoPartOfTheContent) {
  // The first three bytes are the UTF-8 byte order mark. A hex escape takes in every hex digit
  // that follows it, so text placed right after the mark must not begin with 0-9 or A-F unless the
  // literal is split.
  assets.Write("Texts/marked.txt", "\xEF\xBB\xBFLevels/level_001\nLevels/level_002");
  assets.Write("Props/Marked.prefab", "\xEF\xBB\xBF{\"name\": \"Marked\"}");
  LogRecorder logs;
  const auto text = resources->Load<TextAsset>("Texts/marked");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Levels/level_001\nLevels/level_002");
  const GameObject* prefab = resources->LoadPrefab("Props/Marked");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->name(), "Marked");
  EXPECT_EQ(logs.problems(), 0);
}

// A request is never done at the moment it is made, even for a small file; running a frame
// completes it. A missing asset completes in the same way with a null result, so waiting on isDone
// does not hang.
TEST_F(ContentTest, AsyncLoadCompletesInALaterFrame) {
  ResourceRequest r = resources->LoadAsync<TextAsset>("Texts/hello");
  ResourceRequest missing = resources->LoadAsync<TextAsset>("Texts/none");
  EXPECT_FALSE(r.isDone());
  scene.Frame();
  EXPECT_TRUE(r.isDone());
  EXPECT_EQ(r.Get<TextAsset>()->text, "hi there");
  EXPECT_TRUE(missing.isDone());
  EXPECT_EQ(missing.asset(), nullptr);
}

// Validation goes through the whole directory and does not stop at the first problem, either
// between files or within one.
TEST_F(ContentTest, ValidationReportsEveryProblemAsPathPlaceProblem) {
  assets.Write("Broken/a.prefab", R"({"name": "A", "components": [{"type": "Nope"}]})");
  assets.Write("Broken/b.prefab", R"({"name": "B", "components": [{"type": "Spinner", "fields": {"count": "x", "speed": true}}]})");
  assets.Write("Data/bad.json", "{ nope");
  assets.Write("Data/huge.json", "[1e400]");
  assets.Write("Data/readme.md", "notes are fine");
  assets.Write("Data/mystery.xyz", "?");
  const auto problems = resources->ValidateAll();
  // One problem for a, two for b, and one each for bad, huge and mystery make 6. The readme and
  // the valid files from the fixture add none, and the list is ordered by path.
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(problems[0], "Broken/a.prefab: A: components[0]: unknown component type 'Nope'");
  EXPECT_EQ(problems[1], "Broken/b.prefab: B: Spinner.count: expected a whole number, got a string (\"x\")");
  EXPECT_EQ(problems[2], "Broken/b.prefab: B: Spinner.speed: expected a number, got a bool (true)");
  // Checks just the beginning, since rfind with position 0 matches only a prefix. The rest is the
  // parser's own wording.
  EXPECT_EQ(problems[3].rfind("Data/bad.json: not valid JSON", 0), 0u) << problems[3];
  EXPECT_EQ(problems[4], "Data/huge.json: not valid JSON: line 1, column 2: number overflow parsing '1e400'");
  EXPECT_EQ(problems[5], "Data/mystery.xyz: unknown kind of asset (no loader for '.xyz')");
}

// ---- saved records ----

TEST(JsonRecordTest, KeyOrderDefaultsAndErrors) {
  // This test does not use the fixture, so it registers the types itself.
  testing_support::RegisterContentTestTypes();
  Stats s;
  s.tags = {"a"};
  // The text is compact, keeps a fixed key order and includes fields that still have their default
  // value, so the comparison is exact.
  EXPECT_EQ(ToJson(s), R"({"hp":10,"speed":1.5,"tags":["a"]})");

  Stats read;
  std::string error;
  // The unknown key "future" is passed over here, whereas an unknown field in a prefab is an
  // error.
  ASSERT_TRUE(FromJson(R"({"tags": ["x", "y"], "future": 1})", read, &error)) << error;
  EXPECT_EQ(read.hp, 10) << "missing keys keep their defaults";
  EXPECT_EQ(read.tags, (std::vector<std::string>{"x", "y"}));

  Stats unchanged;
  unchanged.hp = 42;
  // The speed in this text is valid, yet it must not be taken over: a read applies all of the
  // fields or none, so hp stays 42 and speed stays 1.5.
  EXPECT_FALSE(FromJson(R"({"hp": "many", "speed": 3})", unchanged, &error));
  EXPECT_EQ(unchanged.hp, 42);
  EXPECT_FLOAT_EQ(unchanged.speed, 1.5f) << "a failed read changes nothing";
  EXPECT_NE(error.find("hp: expected a whole number"), std::string::npos) << error;
  for (const char* text : {"{broken", R"({"hp": 1e400})"}) {
    EXPECT_FALSE(FromJson(text, unchanged, &error)) << text;
    EXPECT_NE(error.find("not valid JSON: line 1"), std::string::npos) << error;
  }
}

// The disabled state must survive both the load and the copy. The copy's object is active, so
// isActiveAndEnabled is false because of the component alone.
TEST_F(ContentTest, ADisabledComponentLoadsDisabledAndStaysQuietInCopies) {
  assets.Write("Props/Off.prefab", R"({"name": "Off", "components": [{"type": "Target", "enabled": false}]})");
  GameObject* templ = resources->LoadPrefab("Props/Off");
  ASSERT_NE(templ, nullptr);
  EXPECT_FALSE(templ->GetComponent<Target>()->enabled());
  GameObject& copy = scene.Instantiate(*templ);
  EXPECT_FALSE(copy.GetComponent<Target>()->enabled());
  EXPECT_FALSE(copy.GetComponent<Target>()->isActiveAndEnabled());
}

// Goes through a good reload, then a file that no longer parses, then a deleted file. A failed
// reload returns null, but the path keeps giving the last template that worked.
TEST_F(ContentTest, AReloadTakesTheSavedFileOrKeepsTheLastGoodTemplate) {
  GameObject* first = resources->LoadPrefab("Enemies/Dummy");
  ASSERT_NE(first, nullptr);
  GameObject& copy = scene.Instantiate(*first);
  // The crate it nests changes first, then the dummy is read again and nests the new crate.
  Json crate = Json::parse(kCrate);
  crate["children"].push_back({{"name", "NewLid"}});
  assets.Write("Props/Crate.prefab", crate.dump());
  std::vector<std::string> problems;
  // The order matters: the dummy is rebuilt from whatever crate is cached, so reloading it first
  // would nest the old crate, without the new lid.
  ASSERT_NE(resources->ReloadPrefab("Props/Crate", &problems), nullptr);
  GameObject* second = resources->ReloadPrefab("Enemies/Dummy", &problems);
  ASSERT_NE(second, nullptr) << (problems.empty() ? "" : problems[0]);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(resources->LoadPrefab("Enemies/Dummy"), second) << "the new template is the cached one";
  EXPECT_NE(second->transform().Find("Box/NewLid"), nullptr) << "built on the reloaded crate";
  EXPECT_EQ(copy.transform().Find("Box/NewLid"), nullptr) << "what was made from the old one stays";

  // Cut off after the colon and a space, which is 9 characters, so the error is reported at column
  // 10, just past the end.
  assets.Write("Enemies/Dummy.prefab", R"({"name": )");
  EXPECT_EQ(resources->ReloadPrefab("Enemies/Dummy", &problems), nullptr);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("Enemies/Dummy.prefab: not valid JSON: line 1, column 10:", 0), 0u) << problems[0];
  EXPECT_EQ(resources->LoadPrefab("Enemies/Dummy"), second) << "the last good template stays";

  std::filesystem::remove(assets.root() / "Enemies/Dummy.prefab");
  EXPECT_EQ(resources->ReloadPrefab("Enemies/Dummy", &problems), nullptr);
  // The list held one problem from the call before and holds exactly one again, so a reload
  // replaces its contents instead of adding to them.
  EXPECT_EQ(problems, std::vector<std::string>{"Enemies/Dummy.prefab: the file is missing"});
  EXPECT_EQ(resources->LoadPrefab("Enemies/Dummy"), second);
}
