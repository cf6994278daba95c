/*
 * Checks the Scene: frame order, activation, destruction, weak handles, searches and the structure
 * version. Recorder components and a RecordingSystem write callback names into one shared log, and
 * tests compare that log with an exact list, often clearing it first to drop what the preparation
 * produced. A Recorder's hook runs test code inside a callback, which is how objects are added,
 * destroyed or made to throw in mid frame. Frame counts matter: whether a FixedUpdate appears
 * depends on how much time has built up since the scene began.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tests/support/log_recorder.h"
#include "tests/support/recorder.h"

using namespace engine;
using testing_support::CallLog;
using testing_support::Recorder;
using LogRecorder = engine::testing::LogRecorder;

namespace {

// Writes to the same log as the Recorder components, so the order of entries shows whether a phase
// reaches components or systems first.
class RecordingSystem : public SceneSystem {
 public:
  explicit RecordingSystem(CallLog& log) : log_(log) {}
  void OnFrameBegin() override { log_.push_back("sys.FrameBegin"); }
  void OnFixedUpdate() override { log_.push_back("sys.FixedUpdate"); }
  void OnPhysicsStep() override { log_.push_back("sys.PhysicsStep"); }
  void OnUpdate() override { log_.push_back("sys.Update"); }
  void OnAnimate() override { log_.push_back("sys.Animate"); }
  void OnLateUpdate() override { log_.push_back("sys.LateUpdate"); }
  void OnRender() override { log_.push_back("sys.Render"); }
  void OnEndOfFrame() override { log_.push_back("sys.EndOfFrame"); }

 private:
  CallLog& log_;
};

// Passes the three resume points in turn: after a fixed step, after Update, and at the end of the
// frame.
Routine Probe(CallLog& log) {
  log.push_back("R.begin");
  co_yield WaitForFixedUpdate{};
  log.push_back("R.afterFixed");
  co_yield nullptr;
  log.push_back("R.nextFrame");
  co_yield WaitForEndOfFrame{};
  log.push_back("R.endOfFrame");
}

// The scene, the log and the helpers AddRecorder and Only come from SceneFixture; the gtest base
// adds what TEST_F needs.
class SceneTest : public ::testing::Test, public testing_support::SceneFixture {};

}  // namespace

// One table for the whole frame order: callbacks, systems and the three routine resume points.
// At 60 frames per second and a 0.02 s fixed step, frame 1 has no fixed step and frame 2 has one.
TEST_F(SceneTest, FrameOrderAsATable) {
  scene.AddSystem<RecordingSystem>(log);
  GameObject& go = scene.CreateGameObject("A");
  Recorder& a = AddRecorder(go, "A");
  // Starting the routine inside Start puts its first part right after A.Start, and makes it wait
  // for a fixed step that frame 1 does not have.
  a.hook = [&](const std::string& cb) {
    if (cb == "Start") a.StartCoroutine(Probe(log));
  };

  // Frame 1 brings 1/60 s, about 0.0167, less than the 0.02 step. Frame 2 reaches 0.0333, takes
  // one step and keeps 0.0133; frame 3 reaches 0.03 and takes one more. The routine yields null
  // during the fixed phase of frame 2 and yet resumes in frame 3, not after the Update of frame 2.
  const std::vector<CallLog> frames = {
      // construction
      {"A.Awake", "A.OnEnable"},
      // frame 1
      {"sys.FrameBegin", "A.Start", "R.begin", "A.Update", "sys.Update", "sys.Animate",
       "A.LateUpdate", "sys.LateUpdate", "sys.Render", "sys.EndOfFrame"},
      // frame 2: one fixed step
      {"sys.FrameBegin", "A.FixedUpdate", "sys.FixedUpdate", "sys.PhysicsStep", "R.afterFixed",
       "A.Update", "sys.Update", "sys.Animate", "A.LateUpdate", "sys.LateUpdate", "sys.Render",
       "sys.EndOfFrame"},
      // frame 3: one fixed step; the routine resumes after Update and again at the end
      {"sys.FrameBegin", "A.FixedUpdate", "sys.FixedUpdate", "sys.PhysicsStep", "A.Update",
       "sys.Update", "R.nextFrame", "sys.Animate", "A.LateUpdate", "sys.LateUpdate", "sys.Render",
       "R.endOfFrame", "sys.EndOfFrame"},
  };
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    // Row 0 is compared before any frame has run, since Awake and OnEnable happen inside
    // AddRecorder.
    if (f > 0) scene.Frame();
    EXPECT_EQ(log, frames[f]);
    log.clear();
  }
}

TEST_F(SceneTest, StartRunsOnceBeforeFirstUpdateEvenForLateComers) {
  GameObject& go = scene.CreateGameObject("A");
  Recorder& a = AddRecorder(go, "A");
  // B is added during A's Update: it must not get LateUpdate before its Start, and starts next frame.
  a.hook = [&](const std::string& cb) {
    // Without the frame check, another B would be added in each later Update as well.
    if (cb == "Update" && scene.time().frameCount() == 1) AddRecorder(go, "B");
  };
  scene.RunFrames(3);
  // Frame 1 has no fixed step; frames 2 and 3 have one each.
  EXPECT_EQ(Only("B."), (CallLog{"B.Awake", "B.OnEnable", "B.Start", "B.FixedUpdate", "B.Update",
                                 "B.LateUpdate", "B.FixedUpdate", "B.Update", "B.LateUpdate"}));
}

// ---- activation ----

TEST_F(SceneTest, InactiveParentDefersAwakeUntilActivated) {
  GameObject& parent = scene.CreateGameObject("P");
  // Must come before the child gets its Recorder; on an active object Awake would run at once.
  parent.SetActive(false);
  GameObject& child = scene.CreateGameObject("C", &parent.transform());
  AddRecorder(child, "C");
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  scene.Frame();
  EXPECT_TRUE(log.empty());

  parent.SetActive(true);
  // Awake and OnEnable run inside SetActive, before the next frame; Start waits for that frame.
  EXPECT_EQ(log, (CallLog{"C.Awake", "C.OnEnable"}));
  scene.Frame();
  EXPECT_EQ(Only("C.Start").size(), 1u);
}

TEST_F(SceneTest, DeactivationDisablesAndReactivationDoesNotAwakeOrStartAgain) {
  GameObject& parent = scene.CreateGameObject("P");
  GameObject& child = scene.CreateGameObject("C", &parent.transform());
  AddRecorder(child, "C");
  scene.Frame();
  log.clear();

  parent.SetActive(false);
  EXPECT_EQ(log, (CallLog{"C.OnDisable"}));
  scene.RunFrames(2);
  EXPECT_EQ(log, (CallLog{"C.OnDisable"})) << "no updates while inactive";

  parent.SetActive(true);
  scene.Frame();
  // This is the fourth frame and holds one fixed step. Neither Awake nor Start is repeated, since
  // C had both before it was switched off.
  EXPECT_EQ(log, (CallLog{"C.OnDisable", "C.OnEnable", "C.FixedUpdate", "C.Update", "C.LateUpdate"}));
}

TEST_F(SceneTest, ActivationRulesTable) {
  struct Case {
    const char* name;
    std::function<void(GameObject& parent, GameObject& child, Recorder& rec)> act;
    // What act alone puts in the log; no frame is run, so these callbacks come from inside the
    // calls themselves.
    CallLog expected;
    bool childActiveInHierarchy;
  };
  const std::vector<Case> cases = {
      {"disable component", [](auto&, auto&, Recorder& r) { r.setEnabled(false); },
       {"C.OnDisable"}, true},
      {"disable then enable component",
       [](auto&, auto&, Recorder& r) { r.setEnabled(false); r.setEnabled(true); },
       {"C.OnDisable", "C.OnEnable"}, true},
      {"deactivate child", [](auto&, GameObject& c, auto&) { c.SetActive(false); },
       {"C.OnDisable"}, false},
      {"move under an inactive object",
       [](GameObject& p, GameObject& c, auto&) {
         GameObject& off = p.scene().CreateGameObject("Off");
         off.SetActive(false);
         c.transform().SetParent(&off.transform());
       },
       {"C.OnDisable"}, false},
      {"move to the root keeps it active",
       [](auto&, GameObject& c, auto&) { c.transform().SetParent(nullptr); }, {}, true},
      {"disabled component while inactive stays quiet on activation",
       [](GameObject& p, auto&, Recorder& r) {
         // OnDisable comes from this line; disabling the component next adds no second one, and
         // the disabled component gets no OnEnable when P returns.
         p.SetActive(false);
         r.setEnabled(false);
         p.SetActive(true);
       },
       {"C.OnDisable"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog localLog;  // outlives the scene, whose teardown still records
    Scene local;
    GameObject& parent = local.CreateGameObject("P");
    GameObject& child = local.CreateGameObject("C", &parent.transform());
    Recorder& rec = child.AddComponent<Recorder>(localLog, "C");
    // Drops the Awake and OnEnable that AddComponent caused.
    localLog.clear();
    c.act(parent, child, rec);
    EXPECT_EQ(localLog, c.expected);
    EXPECT_EQ(child.activeInHierarchy(), c.childActiveInHierarchy);
  }
}

TEST_F(SceneTest, AwakeRunsForDisabledComponentButOnEnableWaits) {
  GameObject& go = scene.CreateGameObject("A");
  go.SetActive(false);
  Recorder& r = AddRecorder(go, "A");
  r.setEnabled(false);
  go.SetActive(true);
  // Awake depends on the object being active, OnEnable and Start on the component being enabled as
  // well.
  EXPECT_EQ(log, (CallLog{"A.Awake"}));
  scene.Frame();
  EXPECT_EQ(log, (CallLog{"A.Awake"}));
  r.setEnabled(true);
  scene.Frame();
  // The scene's second frame, so Start is followed by one FixedUpdate.
  EXPECT_EQ(log, (CallLog{"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

// ---- destruction and weak handles ----

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  GameObject& parent = scene.CreateGameObject("P");
  GameObject& child = scene.CreateGameObject("C", &parent.transform());
  AddRecorder(parent, "P");
  AddRecorder(child, "C");
  // Weak references go empty when their object dies, whereas the plain references parent and child
  // dangle after the frame that destroys them.
  Ref<GameObject> parentRef(parent);
  Ref<Recorder> childRec(child.GetComponent<Recorder>());
  scene.Frame();
  log.clear();

  scene.Destroy(parent);
  EXPECT_TRUE(parentRef) << "still there until the end of the frame";
  scene.Frame();
  // The doomed objects still get a whole frame. Then OnDisable goes parent first and OnDestroy
  // child first, so C's OnDestroy runs before P has had its own.
  EXPECT_EQ(log, (CallLog{"P.FixedUpdate", "C.FixedUpdate", "P.Update", "C.Update", "P.LateUpdate",
                          "C.LateUpdate", "P.OnDisable", "C.OnDisable", "C.OnDestroy", "P.OnDestroy"}));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRec);
  EXPECT_EQ(scene.objectCount(), 0u);
  EXPECT_TRUE(scene.roots().empty());
}

TEST_F(SceneTest, StaleHandleStaysEmptyWhenTheSlotIsReused) {
  Ref<GameObject> stale(scene.CreateGameObject("Old"));
  scene.DestroyImmediate(*stale);
  GameObject& fresh = scene.CreateGameObject("New");
  EXPECT_FALSE(stale);
  EXPECT_EQ(stale.get(), nullptr);
  // Comparing slots alone would let the old handle reach New; the handles must differ even when
  // both objects used one slot.
  EXPECT_NE(stale.handle(), Ref<GameObject>(fresh).handle());
  Ref<Object> asObject(fresh);
  EXPECT_EQ(RefCast<GameObject>(asObject).get(), &fresh);
  // The cast checks the real type: a GameObject asked for as a Transform gives null.
  EXPECT_EQ(RefCast<Transform>(asObject).get(), nullptr);
}

TEST_F(SceneTest, DestroyingOneComponentKeepsTheObject) {
  GameObject& go = scene.CreateGameObject("A");
  Recorder& a = AddRecorder(go, "A");
  AddRecorder(go, "B");
  Ref<Recorder> ref(a);
  scene.Frame();
  log.clear();
  scene.Destroy(a);
  scene.Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(go.GetComponents<Recorder>().size(), 1u);
  EXPECT_EQ(Only("A."), (CallLog{"A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
  scene.Frame();
  // Five is the count from the frame before: a destroyed component gets nothing more, while B has
  // updated in both frames.
  EXPECT_EQ(Only("A.").size(), 5u);
  EXPECT_EQ(Only("B.Update").size(), 2u);
}

TEST_F(SceneTest, DestroyingTheTransformIsRefused) {
  GameObject& go = scene.CreateGameObject("A");
  LogRecorder logs;
  scene.Destroy(go.transform());
  scene.Frame();
  EXPECT_TRUE(logs.contains(LogType::Error, "transform"));
  // The request is dropped rather than carried out or widened to the whole object.
  EXPECT_EQ(scene.objectCount(), 1u);
}

TEST_F(SceneTest, DelayedDestroyWaitsForScaledTime) {
  Ref<GameObject> go(scene.CreateGameObject("A"));
  scene.Destroy(*go, 0.5f);
  scene.RunFrames(29);  // 29/60 s < 0.5 s
  EXPECT_TRUE(go);
  // Frame 30 lands on 0.5 s, where rounding could decide either way; frame 31, at about 0.517 s,
  // is clearly past it.
  scene.RunFrames(2);
  EXPECT_FALSE(go);
}

TEST_F(SceneTest, NeverActivatedObjectIsDestroyedWithoutCallbacks) {
  GameObject& go = scene.CreateGameObject("A");
  // Inactive before it gets the Recorder, so Awake never runs and there is nothing for OnDisable
  // or OnDestroy to undo.
  go.SetActive(false);
  AddRecorder(go, "A");
  scene.Destroy(go);
  scene.Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(SceneTest, OnDestroyMayDestroyOthersInTheSameFrame) {
  GameObject& a = scene.CreateGameObject("A");
  Ref<GameObject> b(scene.CreateGameObject("B"));
  Recorder& ra = AddRecorder(a, "A");
  ra.hook = [&](const std::string& cb) {
    // Called while the scene is already destroying A at the end of the frame; the request must be
    // handled within that frame, not left for the next one.
    if (cb == "OnDestroy") scene.Destroy(*b);
  };
  scene.Destroy(a);
  scene.Frame();
  EXPECT_FALSE(b);
}

// ---- errors ----

TEST_F(SceneTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  GameObject& go = scene.CreateGameObject("Thrower");
  Recorder& bad = AddRecorder(go, "Bad");
  // Added after Bad on the same object, so its Update would be lost if the exception cut the round
  // of updates short.
  AddRecorder(go, "Good");
  bad.hook = [](const std::string& cb) {
    if (cb == "Update") throw std::runtime_error("boom");
  };
  std::vector<std::string> where;
  scene.onCallbackException = [&](const std::string& w) { where.push_back(w); };
  LogRecorder logs;
  scene.RunFrames(2);
  EXPECT_EQ(Only("Good.Update").size(), 2u);
  // One per frame: throwing does not switch the component off.
  EXPECT_EQ(logs.count(LogType::Exception), 2);
  ASSERT_EQ(where.size(), 2u);
  EXPECT_NE(where[0].find("Recorder.Update"), std::string::npos) << where[0];
  EXPECT_NE(where[0].find("Thrower"), std::string::npos) << where[0];
}

// ---- finding ----

TEST_F(SceneTest, FindingByTypeFollowsHierarchyOrderAndSkipsInactive) {
  GameObject& root = scene.CreateGameObject("Root");
  GameObject& a = scene.CreateGameObject("A", &root.transform());
  GameObject& b = scene.CreateGameObject("B", &root.transform());
  GameObject& a1 = scene.CreateGameObject("A1", &a.transform());
  GameObject& other = scene.CreateGameObject("Other");
  // Added in an order unlike the hierarchy, so a search that returned the order of adding would
  // fail.
  AddRecorder(b, "b");
  AddRecorder(a1, "a1");
  AddRecorder(other, "other");
  AddRecorder(root, "root");
  a.SetActive(false);

  auto labels = [](const std::vector<Recorder*>& rs) {
    std::vector<std::string> out;
    // Gives the names of the objects, not the labels passed to AddRecorder.
    for (auto* r : rs) out.push_back(r->gameObject().name());
    return out;
  };
  EXPECT_EQ(labels(scene.FindObjectsOfType<Recorder>()), (std::vector<std::string>{"Root", "B", "Other"}));
  EXPECT_EQ(labels(scene.FindObjectsOfType<Recorder>(true)),
            (std::vector<std::string>{"Root", "A1", "B", "Other"}));
  EXPECT_EQ(labels(root.GetComponentsInChildren<Recorder>(true)),
            (std::vector<std::string>{"Root", "A1", "B"}));
  // The search starts at the object itself: A1's own Recorder is skipped as inactive, A has none,
  // and Root answers.
  EXPECT_EQ(a1.GetComponentInParent<Recorder>()->gameObject().name(), "Root")
      << "A1 and A are inactive in the hierarchy";
  EXPECT_EQ(a1.GetComponentInParent<Recorder>(true)->gameObject().name(), "A1");
  EXPECT_EQ(b.GetComponentInParent<Recorder>()->gameObject().name(), "B");
  EXPECT_EQ(a.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(a.GetComponentInChildren<Recorder>(true)->gameObject().name(), "A1");

  EXPECT_EQ(scene.Find("B"), &b);
  EXPECT_EQ(scene.Find("A1"), nullptr) << "inactive objects are not found by name";
  EXPECT_EQ(scene.Find("/Root/B"), &b);
  EXPECT_EQ(scene.Find("Root/A/A1"), nullptr);
  EXPECT_EQ(root.transform().Find("A/A1"), &a1.transform()) << "transform paths see inactive children";
}

namespace {
// A second type under Recorder, to check that a base-type list holds derived components.
class LoudRecorder : public Recorder {
 public:
  using Recorder::Recorder;
};

// The labels of every component of type T a walk of the whole hierarchy finds: what the scene's
// per-type lists must match.
template <class T>
std::vector<std::string> Walked(const Scene& scene, bool includeInactive) {
  // The roots are walked in order and append to one vector, so the result is in hierarchy order
  // across the scene.
  std::vector<T*> found;
  for (Transform* root : scene.roots()) root->gameObject().AppendComponentsInChildren(found, includeInactive);
  std::vector<std::string> out;
  for (T* t : found) out.push_back(t->gameObject().name());
  return out;
}
// Same output form as Walked, but asking the scene's lists. An object with two matching components
// appears twice in both.
template <class T>
std::vector<std::string> Listed(const Scene& scene, bool includeInactive) {
  std::vector<std::string> out;
  for (T* t : scene.FindObjectsOfType<T>(includeInactive)) out.push_back(t->gameObject().name());
  return out;
}
}  // namespace

// The lists are asked for first, then the scene changes under them step by step; after every step
// they hold what a fresh hierarchy walk finds, in the same order.
TEST_F(SceneTest, PerTypeListsFollowEveryChangeOfTheHierarchy) {
  GameObject& root = scene.CreateGameObject("Root");
  GameObject& a = scene.CreateGameObject("A", &root.transform());
  GameObject& b = scene.CreateGameObject("B", &root.transform());
  AddRecorder(a, "a");
  AddRecorder(b, "b");
  // One step fills in late and a later one needs it, so the steps depend on running in the order
  // given.
  GameObject* late = nullptr;
  GameObject* moved = nullptr;
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"first look", [] {}},
      {"a component on a new object before the others",
       [&] {
         late = &scene.CreateGameObject("Late", &root.transform());
         // Moved to the front before the component is added, so the newest component belongs ahead
         // of the older ones in the list.
         late->transform().SetAsFirstSibling();
         late->AddComponent<LoudRecorder>(log, "late");
       }},
      {"a second component on an object keeps object order", [&] { AddRecorder(b, "b2"); }},
      {"a subtree moved under another object",
       [&] {
         moved = &scene.CreateGameObject("Moved");
         AddRecorder(*moved, "moved");
         moved->transform().SetParent(&a.transform());
       }},
      {"siblings reordered", [&] { b.transform().SetAsFirstSibling(); }},
      {"an object deactivated", [&] { a.SetActive(false); }},
      {"a root made after the others", [&] { AddRecorder(scene.CreateGameObject("Z"), "z"); }},
      {"a component destroyed", [&] { scene.Destroy(*late->GetComponent<LoudRecorder>()); scene.Frame(); }},
      {"an object destroyed with its children", [&] { scene.Destroy(a); scene.Frame(); }},
      {"reactivating nothing left", [&] { root.SetActive(false); root.SetActive(true); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    for (bool inactive : {false, true}) {
      EXPECT_EQ(Listed<Recorder>(scene, inactive), Walked<Recorder>(scene, inactive)) << "inactive " << inactive;
      EXPECT_EQ(Listed<LoudRecorder>(scene, inactive), Walked<LoudRecorder>(scene, inactive));
    }
  }
  // B is listed twice for its two components; Late lost its own, and A went together with Moved.
  EXPECT_EQ(Listed<Recorder>(scene, true), (std::vector<std::string>{"B", "B", "Z"}))
      << "the walk itself must have seen the changes";
}

TEST_F(SceneTest, FindObjectOfTypeIsTheFirstInHierarchyOrderThatIsActive) {
  GameObject& first = scene.CreateGameObject("First");
  GameObject& second = scene.CreateGameObject("Second");
  AddRecorder(second, "second");
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(), second.GetComponent<Recorder>());
  AddRecorder(first, "first");
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(), first.GetComponent<Recorder>()) << "joined later, earlier in order";
  first.SetActive(false);
  // The first object is inactive now, so the answer falls back to the next in order; passing true
  // brings it back.
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(), second.GetComponent<Recorder>());
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(true), first.GetComponent<Recorder>());
  scene.DestroyImmediate(first);
  scene.DestroyImmediate(second);
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(true), nullptr);
}

// A cached walk of the hierarchy is kept while the structure version stands still, so every
// change a walk would meet moves it, and a pose change (every frame, everywhere) does not.
TEST_F(SceneTest, StructureVersionMovesWithWhatAWalkMeets) {
  GameObject& root = scene.CreateGameObject("Root");
  GameObject& child = scene.CreateGameObject("Child", &root.transform());
  GameObject& other = scene.CreateGameObject("Other");
  Recorder& recorder = AddRecorder(child, "c");
  GameObject& asleep = scene.CreateGameObject("Asleep");
  // Switched off before it gets a component, so that component has had no Awake when a later step
  // disables it.
  asleep.SetActive(false);
  Recorder& asleepRecorder = AddRecorder(asleep, "s");
  // Lets the first frame pass before versions are read, so that its one-time work, such as Start,
  // is not mistaken for the effect of a step.
  scene.Frame();
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  // The steps build on each other: child is moved under other, so recorder has to be destroyed
  // before other goes and takes child with it.
  const Step steps[] = {
      {"a pose change", [&] { child.transform().setLocalPosition({1, 2, 3}); }, false},
      {"a scale set to what it is", [&] { child.transform().setLocalScale({1, 1, 1}); }, false},
      {"a frame with nothing done", [&] { scene.Frame(); }, false},
      {"an object created", [&] { scene.CreateGameObject("New", &root.transform()); }, true},
      {"a component added", [&] { AddRecorder(other, "o"); }, true},
      {"a component disabled", [&] { recorder.setEnabled(false); }, true},
      {"a component enabled", [&] { recorder.setEnabled(true); }, true},
      {"a component on an inactive object disabled", [&] { asleepRecorder.setEnabled(false); }, true},
      {"an object deactivated", [&] { root.SetActive(false); }, true},
      {"an object activated", [&] { root.SetActive(true); }, true},
      {"a subtree re-parented", [&] { child.transform().SetParent(&other.transform()); }, true},
      {"siblings reordered", [&] { other.transform().SetAsFirstSibling(); }, true},
      {"a component destroyed", [&] { scene.Destroy(recorder); scene.Frame(); }, true},
      {"an object destroyed", [&] { scene.Destroy(other); scene.Frame(); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::uint64_t before = scene.structureVersion();
    step.run();
    // Just a difference counts, not its size, so a step may move the version more than once.
    EXPECT_EQ(scene.structureVersion() != before, step.moves);
  }
}
