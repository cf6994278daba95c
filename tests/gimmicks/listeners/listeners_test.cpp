// Hand and death listeners: animator states follow the punch phases after their delays; a death
// moves scenery once, a rigid body riding kinematic until each move ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/register.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_manager.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "game/player/player.h"
#include "game/register.h"
#include "gimmicks/listeners/dead_listener.h"
#include "gimmicks/listeners/hand_listener.h"
#include "gimmicks/listeners/register_listeners.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using State = HandListener::State;

// A level with a player wearing a bare hand, on the kit scene's fixed clock.
struct ListenerScene : kit_test::KitScene {
  // Initializers run in declaration order and each one uses the member before it, so reordering
  // these four lines would read a reference that is not bound yet. The scene they are created in
  // belongs to the base class and exists first.
  engine::GameObject& levelObject = scene.CreateGameObject("Level");
  Level& level = levelObject.AddComponent<Level>();
  Player& player = scene.CreateGameObject("Player", &levelObject.transform()).AddComponent<Player>();
  Hand& hand = scene.CreateGameObject("Hand", &player.transform()).AddComponent<Hand>();

  // Creating the objects does not link them. A listener reaches the hand through level.player and
  // then player.hand, so both references are filled here, and a test that needs a missing hand
  // clears the first one again.
  ListenerScene() {
    engine::RegisterEngineTypes();  // the type names in the problems
    RegisterListenersTypes();
    level.player = engine::Ref<Player>(player);
    player.hand = engine::Ref<Hand>(hand);
  }
  Enemy& MakeEnemy() { return scene.CreateGameObject("Guard", &levelObject.transform()).AddComponent<Enemy>(); }
  // The states carry null clips because the tests compare only state names. An untouched animator
  // reports "Rest", the first state listed, which serves as the proof that nothing has played.
  engine::Animator& MakeAnimator(const std::string& name) {
    engine::Animator& a = scene.CreateGameObject(name, &levelObject.transform()).AddComponent<engine::Animator>();
    a.setRuntimeAnimatorController(engine::AnimatorController::Simple({{"Rest", nullptr}, {"Jerk", nullptr}, {"Wave", nullptr}}));
    return a;
  }
  std::string StateOf(const engine::Animator& a) { return a.GetCurrentAnimatorStateInfo().name; }
};

// The target is a plain engine::Object so that a test can pass an Animator, its GameObject, an
// unrelated component or null through the same helper.
HandListener::AnimationEvent Entry(State state, engine::Object* target, const char* stateName, float delay) {
  HandListener::AnimationEvent e;
  e._state = state;
  e._target = engine::Ref<engine::Object>(target);
  e._stateName = stateName;
  e._delay = delay;
  return e;
}

// Defaults describe an absolute move that starts at the death. The ease is fixed to linear.
DeadListener::MoveSetting MoveTo(Vector3 position, float duration, float delay = 0, bool relative = false) {
  DeadListener::MoveSetting m;
  m._position = position;
  m._duration = duration;
  m._delay = delay;
  m._isRelative = relative;
  m._ease = engine::Ease::Linear;
  return m;
}

void ExpectPlaced(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  kit_test::ExpectVectorNear(a, b, tolerance);
}

}  // namespace

TEST(HandListenerTest, EachPhasePlaysItsEntriesAfterTheirDelaysOnEveryPunch) {
  ListenerScene s;
  engine::Animator& lever = s.MakeAnimator("Lever");
  engine::Animator& crowd = s.MakeAnimator("Crowd");
  HandListener& l = s.scene.CreateGameObject("Listener", &s.levelObject.transform()).AddComponent<HandListener>();
  // The lever is targeted once through its Animator and once through its GameObject, and both
  // forms must reach the same animator.
  l._animationEvents = {Entry(State::StartPunch, &lever, "Jerk", 0), Entry(State::StartPunch, &crowd, "Wave", 0.5f),
                        Entry(State::CompletePunch, &lever.gameObject(), "Rest", 0),
                        Entry(State::ExtendedPunch, nullptr, "Jerk", 0)};  // no target: waits, then nothing
  // The events below are invoked directly, so the listener has to be subscribed before the first
  // of them fires.
  s.scene.Frame();
  ASSERT_EQ(l.hand().get(), &s.hand) << "subscribed on the first frame the player has a hand";
  for (int punch = 0; punch < 2; ++punch) {
    SCOPED_TRACE(punch);
    s.hand.onStartPunch.Invoke();
    EXPECT_EQ(s.StateOf(lever), "Jerk") << "a delay of 0 plays at once";
    EXPECT_EQ(s.StateOf(crowd), "Rest");
    s.hand.onExtendedPunch.Invoke();
    // The checks at 0.45 and 0.55 seconds bracket the 0.5 second delay, with a margin on both
    // sides so that the frame step does not decide the result.
    s.RunSeconds(0.45);
    EXPECT_EQ(s.StateOf(crowd), "Rest");
    s.RunSeconds(0.1);
    EXPECT_EQ(s.StateOf(crowd), "Wave") << "half a second after the release";
    s.hand.onCompletePunch.Invoke();
    EXPECT_EQ(s.StateOf(lever), "Rest");
    // No entry brings the crowd back, so it would still be in "Wave" when the second punch expects
    // "Rest". The lever needs no reset because its CompletePunch entry has done it.
    crowd.Play("Rest");
  }
}

TEST(HandListenerTest, WaitsForAHandAndAWrongTargetSilencesItWithOneError) {
  ListenerScene s;
  // Undoes the link made by the fixture, so the listener runs its first frames with no way to a
  // hand and has to keep looking.
  s.level.player = engine::Ref<Player>();
  engine::Animator& lever = s.MakeAnimator("Lever");
  HandListener& waiting = s.scene.CreateGameObject("Waiting", &s.levelObject.transform()).AddComponent<HandListener>();
  waiting._animationEvents = {Entry(State::StartPunch, &lever, "Jerk", 0)};
  s.RunSeconds(0.2);
  EXPECT_FALSE(waiting.hand()) << "no player yet";
  s.level.player = engine::Ref<Player>(s.player);
  s.scene.Frame();
  EXPECT_TRUE(waiting.hand());

  engine::testing::LogRecorder log;
  Enemy& notAnAnimator = s.MakeEnemy();
  engine::GameObject& holder = s.scene.CreateGameObject("Broken", &s.levelObject.transform());
  // The holder stays inactive until its list is filled, so the component is activated with both
  // entries in place.
  holder.SetActive(false);
  HandListener& broken = holder.AddComponent<HandListener>();
  // The first entry is valid on its own. Seeing "Wave" on the lever would mean it still ran, so
  // this pins that one bad target silences the whole listener and not just its own entry.
  broken._animationEvents = {Entry(State::StartPunch, &lever, "Wave", 0), Entry(State::StartPunch, &notAnAnimator, "Jerk", 0)};
  holder.SetActive(true);
  // Several frames pass before the punch, so the count of one error also shows that the problem is
  // not reported again each frame.
  s.RunSeconds(0.2);
  s.hand.onStartPunch.Invoke();
  EXPECT_EQ(s.StateOf(lever), "Jerk") << "the sound listener played; the broken one did nothing";
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Error,
                           "Level/Broken: HandListener._animationEvents[1]._target: points at 'Level/Guard' which has no Animator"));
}

TEST(DeadListenerTest, TheDeathStartsEveryMoveOnceEachAfterItsDelay) {
  ListenerScene s;
  Enemy& guard = s.MakeEnemy();
  engine::GameObject& door = s.scene.CreateGameObject("Door", &s.levelObject.transform());
  door.transform().setPosition({0, 0, 5});
  DeadListener& d = door.AddComponent<DeadListener>();
  d._target = engine::Ref<engine::Object>(&guard.gameObject());
  // Both delays count from the death, not from the end of the previous move. The second move runs
  // from 1.5 to 2 seconds and is finished at the check near 2.15; chained after the first it would
  // only start at 2.5.
  d._moveSettings = {MoveTo({0, 3, 5}, 1), MoveTo({2, 3, 5}, 0.5f, 1.5f)};
  s.RunSeconds(1);
  ExpectPlaced(door.transform().position(), {0, 0, 5});
  guard.killed = true;
  s.scene.Frame();
  EXPECT_FALSE(d.enabled()) << "fired once";
  s.RunSeconds(1.05);
  ExpectPlaced(door.transform().position(), {0, 3, 5});
  s.RunSeconds(1.1);
  ExpectPlaced(door.transform().position(), {2, 3, 5});
  // A second kill must change nothing. If the listener fired again, the first move would have
  // carried the door back to {0, 3, 5} by the end of this second.
  guard.killed = false;
  guard.killed = true;
  s.RunSeconds(1);
  ExpectPlaced(door.transform().position(), {2, 3, 5});
}

TEST(DeadListenerTest, ARelativeMoveStartsFromWhereTheObjectIsWhenItsDelayEnds) {
  ListenerScene s;
  Enemy& guard = s.MakeEnemy();
  engine::GameObject& plank = s.scene.CreateGameObject("Plank", &s.levelObject.transform());
  plank.transform().setPosition({1, 4, 0});
  DeadListener& d = plank.AddComponent<DeadListener>();
  d._target = engine::Ref<engine::Object>(&guard);
  // The offset is added to the position at the end of the delay: {3, 5, 0} plus {0, -2, 0} gives
  // {3, 3, 0}. A start captured at the death would end at {1, 2, 0} instead.
  d._moveSettings = {MoveTo({0, -2, 0}, 0.5f, 1, /*relative=*/true)};
  guard.killed = true;
  s.RunSeconds(0.5);
  plank.transform().setPosition({3, 5, 0});  // pushed during the delay
  s.RunSeconds(1.2);
  ExpectPlaced(plank.transform().position(), {3, 3, 0});
}

TEST(DeadListenerTest, ABodyIsKinematicDuringTheMoveAndFallsAfterIt) {
  ListenerScene s;
  // Gravity is what makes the two body modes distinguishable here: a dynamic platform sinks, a
  // kinematic one does not.
  s.world.setGravity({0, -9.81f, 0});
  Enemy& guard = s.MakeEnemy();
  engine::GameObject& platform = s.scene.CreateGameObject("Platform", &s.levelObject.transform());
  platform.transform().setPosition({0, 5, 0});
  auto& body = platform.AddComponent<engine::Rigidbody>();
  body.setIsKinematic(true);  // held until the death as a level would
  platform.AddComponent<engine::BoxCollider>();
  DeadListener& d = platform.AddComponent<DeadListener>();
  d._target = engine::Ref<engine::Object>(&guard);
  d._moveSettings = {MoveTo({3, 5, 0}, 0.5f), MoveTo({3, 6, 0}, 0.2f, 0.5f)};
  // No frame has run since the body was made kinematic, so it is dynamic from the first step. In
  // 0.2 seconds it drops roughly 0.2 units, to about 4.8.
  body.setIsKinematic(false);
  s.RunSeconds(0.2);
  const float fallen = platform.transform().position().y;
  EXPECT_LT(fallen, 5) << "dynamic before the death";
  guard.killed = true;
  s.scene.Frame();
  EXPECT_TRUE(body.isKinematic());
  s.RunSeconds(0.4);
  EXPECT_TRUE(body.isKinematic());
  // This lands just past 0.5 seconds, where the first move ends and the second begins. Only x is
  // compared, because the second move is already changing y.
  s.RunSeconds(0.12);
  EXPECT_NEAR(platform.transform().position().x, 3, 0.05f);
  EXPECT_FALSE(body.isKinematic()) << "the first move completed while the second runs";
  s.RunSeconds(0.8);
  EXPECT_FALSE(body.isKinematic());
  // The second move ends near 0.7 seconds at a height of 6. Falling half a unit from rest takes
  // about 0.32 seconds, and about 0.6 have passed, so a body still held would fail this bound.
  EXPECT_LT(platform.transform().position().y, 5.5f) << "falls freely after the last move";
}

TEST(DeadListenerTest, NoEnemyOrOneNeverKilledLeavesTheObjectWhereItIs) {
  struct Case {
    const char* name;
    bool setTarget;
    bool targetIsEnemy;
    // Expected errors over a full second of frames, so a 1 also rules out repeated reports. A
    // nonzero value turns on the message check as well.
    int errors;
  };
  for (const Case& c : {Case{"never killed", true, true, 0}, Case{"empty target", false, false, 1},
                        Case{"not an enemy", true, false, 1}}) {
    SCOPED_TRACE(c.name);
    // Scene and recorder are rebuilt for each case, so neither a moved door nor a logged error
    // carries over.
    ListenerScene s;
    engine::testing::LogRecorder log;
    Enemy& guard = s.MakeEnemy();
    engine::GameObject& wall = s.scene.CreateGameObject("Wall", &s.levelObject.transform());
    engine::GameObject& door = s.scene.CreateGameObject("Door", &s.levelObject.transform());
    DeadListener& d = door.AddComponent<DeadListener>();
    if (c.setTarget) d._target = engine::Ref<engine::Object>(c.targetIsEnemy ? &guard.gameObject() : &wall);
    d._moveSettings = {MoveTo({0, 3, 0}, 0.2f)};
    s.RunSeconds(1);
    // The move would take 0.2 seconds, so after a full second an unmoved door means it never
    // started.
    ExpectPlaced(door.transform().position(), {0, 0, 0});
    EXPECT_EQ(log.count(engine::LogType::Error), c.errors);
    if (c.errors) {
      // Only the common prefix is matched, since an empty target and a wrong one share the field
      // path but not necessarily the wording after it.
      EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Door: DeadListener._target: "));
    }
  }
}

TEST(DeadListenerTest, AFixtureLevelOpensItsDoorOnTheKillAndKeepsPlayingPastABrokenOne) {
  // The prefab names its components by type, so the types are registered before the content is
  // validated or instantiated.
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  RegisterListenersTypes();
  testing_support::AssetDir assets;
  // The ids tie each _target to an object in the same prefab. Door points at the Guard and Stuck
  // at the Wall, which carries no Enemy.
  assets.Write("Levels/door.prefab", R"({
    "name": "Room",
    "children": [
      {"name": "Guard", "id": 1, "components": [{"type": "Enemy"}]},
      {"name": "Wall", "id": 2},
      {"name": "Door", "transform": {"position": [1, 0, 5]}, "components": [{"type": "DeadListener", "fields": {
         "_target": {"id": 1},
         "_moveSettings": [{"_position": [0, 2.5, 0], "_duration": 0.5, "_isRelative": true},
                           {"_position": [3, 2.5, 5], "_duration": 0.5, "_delay": 0.7, "_ease": "Linear"}]}}]},
      {"name": "Stuck", "components": [{"type": "DeadListener", "fields": {"_target": {"id": 2},
         "_moveSettings": [{"_position": [0, 9, 0], "_duration": 0.1}]}}]}
    ]})");
  ListenerScene s;
  engine::Resources& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  // Validation reports the bad reference from the content alone, before anything is instantiated.
  // It runs ahead of the recorder, so the single error counted at the end comes from the playing
  // level.
  EXPECT_EQ(resources.ValidateAll(),
            std::vector<std::string>{"Levels/door.prefab: Room/Stuck: DeadListener._target: points at 'Room/Wall' which has no Enemy"});
  engine::testing::LogRecorder log;
  engine::GameObject* room = resources.InstantiatePrefab("Levels/door", s.scene);
  ASSERT_NE(room, nullptr);
  s.RunSeconds(0.5);
  engine::Transform& door = *room->transform().Find("Door");
  ExpectPlaced(door.position(), {1, 0, 5});
  room->transform().Find("Guard")->gameObject().GetComponent<Enemy>()->killed = true;
  // At 0.6 seconds the door rests between its moves: the relative one ended at 0.5 with {1, 0, 5}
  // plus {0, 2.5, 0}, and the absolute one waits until 0.7 and ends at 1.2.
  s.RunSeconds(0.6);
  ExpectPlaced(door.position(), {1, 2.5, 5});
  s.RunSeconds(0.7);
  ExpectPlaced(door.position(), {3, 2.5, 5});
  ExpectPlaced(room->transform().Find("Stuck")->position(), {0, 0, 0});
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
}
