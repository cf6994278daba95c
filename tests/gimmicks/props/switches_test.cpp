// The prop kit's switches: the push button's one event per press, the swelling that completes
// once, deaths and charges, the teleporting enemy's hops, the puzzle's camera blend, and the
// start-up report of a wrong reference.
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/core/field_check.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/level/level.h"
#include "gimmicks/props/switches.h"
#include "prop_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using props_test::PropScene;

using props_test::CallCounter;
using props_test::MakeCounter;

}  // namespace

// The delays cover the stages of a press: 0 calls twice with no time between, 0.1 s falls at the
// bottom of the dip, 0.26 s on the way up after the event is out, and 0.4 s after the whole 0.3 s.
// Just the last one counts as a new press.
TEST(PropButtonTest, APressWhileOneRunsIsIgnoredAndTheTopComesBack) {
  struct Case {
    float secondPressAfter;  // seconds after the first press
    int raised;
  };
  // The press takes 0.3 s (0.1 down, 0.2 up); a second press inside it is lost.
  const Case cases[] = {{0, 1}, {0.1f, 1}, {0.26f, 1}, {0.4f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondPressAfter);
    PropScene s;
    engine::GameObject& base = s.Make("Button");
    // The top is an object of its own resting at 0.4, not at zero, so a button that brought it
    // back to the origin would be caught.
    engine::GameObject& top = s.Make("Top", {0, 0.4f, 0});
    auto& button = base.AddComponent<vesolo_mi::GimiicButton>();
    button.buttonTop = engine::Ref<engine::GameObject>(top);
    CallCounter& counter = MakeCounter(s);
    ASSERT_TRUE(button.onPushed.AddCall(counter, "Count"));
    // The button gets a frame to start before it is first pressed.
    s.scene.Frame();
    button.OnPushed();
    EXPECT_EQ(counter.calls, 0) << "the event waits for the dip";
    s.Seconds(c.secondPressAfter);
    button.OnPushed();
    // One second outlasts a press begun by the second call, so an accepted one has raised its
    // event and come to rest before the checks.
    s.Seconds(1);
    EXPECT_EQ(counter.calls, c.raised);
    EXPECT_NEAR(top.transform().position().y, 0.4f, 1e-4f);
    EXPECT_FALSE(button.pressing());
  }
}

// A thousand calls make up the weight of 100, so one call is worth 0.1: 999 calls stop just short,
// and the 500 calls past the limit must not raise the event again.
TEST(FatTest, CompletesOnceAtAWeightOfOneHundred) {
  struct Case {
    int adds;
    int raised;
  };
  const Case cases[] = {{999, 0}, {1000, 1}, {1500, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adds);
    PropScene s;
    auto& fat = s.Make("Fat").AddComponent<vesolo_mi::Fat>();
    CallCounter& counter = MakeCounter(s);
    ASSERT_TRUE(fat.onCompleteFat.AddCall(counter, "Count"));
    // No frame runs between the calls and the checks, so the event has to be raised inside the
    // AddBlend call that reaches the limit.
    for (int i = 0; i < c.adds; ++i) fat.AddBlend();
    EXPECT_EQ(counter.calls, c.raised);
    EXPECT_EQ(fat.isComplete, c.raised == 1);
  }
  PropScene s;
  auto& fat = s.Make("Fat").AddComponent<vesolo_mi::Fat>();
  fat.AddBlend();
  fat.ResetBlend();
  EXPECT_EQ(fat.weight(), 0);
}

// The test sets the enemy's killed flag directly and calls nothing on Death, so the component has
// to notice the change by itself, within one frame.
TEST(DeathTest, RaisesOnceTheFrameItsEnemyIsKilled) {
  PropScene s;
  auto& enemy = s.Make("Enemy").AddComponent<Enemy>();
  auto& death = s.Make("Death").AddComponent<vesolo_mi::Death>();
  death.enemy = engine::Ref<engine::Object>(enemy);
  CallCounter& counter = MakeCounter(s);
  ASSERT_TRUE(death.onDeath.AddCall(counter, "Count"));
  s.Seconds(0.2f);
  EXPECT_EQ(counter.calls, 0);
  enemy.killed = true;
  s.scene.Frame();
  EXPECT_EQ(counter.calls, 1);
  // The enemy stays killed through these frames. The event must follow the change and not the
  // state, and the component ends up disabled.
  s.Seconds(0.2f);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_FALSE(death.enabled());
}

// A charger that dies while its charge is running takes the enemies of its side with it and raises
// no end event. Once OnEndCharge has been called, the event is raised once and the same death
// leaves the side standing.
TEST(ChargeTest, TheChargersFallKnocksDownItsSideAndAnEndedChargeDoesNot) {
  for (const bool endFirst : {false, true}) {
    SCOPED_TRACE(endFirst);
    PropScene s;
    engine::GameObject& side = s.Make("Side");
    side.AddComponent<EnemyParent>();
    auto& a = s.Make("A", {1, 0, 0}, &side).AddComponent<Enemy>();
    auto& b = s.Make("B", {2, 0, 0}, &side).AddComponent<Enemy>();
    // The side's list is filled by hand, after both enemies exist. The charge is given the side's
    // object, not its EnemyParent component.
    side.GetComponent<EnemyParent>()->enemies = {engine::Ref<Enemy>(a), engine::Ref<Enemy>(b)};
    engine::GameObject& chargerObject = s.Make("Charger");
    auto& charger = chargerObject.AddComponent<Enemy>();
    auto& charge = chargerObject.AddComponent<vesolo_mi::Charge>();
    charge.enemyParent = engine::Ref<engine::Object>(side);
    CallCounter& counter = MakeCounter(s);
    ASSERT_TRUE(charge.onEndCharge.AddCall(counter, "Count"));
    s.scene.Frame();
    // The charge has to end before the charger is killed; in the other order the fall would
    // already have reached the side.
    if (endFirst) charge.OnEndCharge();
    charger.killed = true;
    s.Seconds(0.1f);
    EXPECT_EQ(a.killed, !endFirst);
    EXPECT_EQ(b.killed, !endFirst);
    EXPECT_EQ(counter.calls, endFirst ? 1 : 0);
  }
}

// The timer has no enemy assigned and acts on the one on its own object. Its period counts from
// StartTimer: at 0.9 s the enemy stands, at 1.1 s it is dead.
TEST(DeathTimerTest, KillsItsEnemyAfterThePeriodUnlessItIsDown) {
  PropScene s;
  engine::GameObject& o = s.Make("Enemy", {1, 0, 3});
  auto& enemy = o.AddComponent<Enemy>();
  auto& timer = o.AddComponent<vesolo_mi::DeathTimer>();
  timer.period = 1;
  s.scene.Frame();
  timer.StartTimer();
  s.Seconds(0.9f);
  EXPECT_FALSE(enemy.killed);
  s.Seconds(0.2f);
  EXPECT_TRUE(enemy.killed);
}

TEST(TeleportTest, HopsOncePerNearReleaseThroughItsPointsThenIgnoresTheAim) {
  PropScene s;
  engine::GameObject& aim = s.Make("Aim");
  engine::GameObject& tmp = s.Make("Parking", {0, -50, 0});
  engine::GameObject& blocker = s.Make("Blocker");
  blocker.AddComponent<engine::BoxCollider>();
  engine::GameObject& enemy = s.Make("Dodger", {0, 0, 5});
  auto& tp = enemy.AddComponent<vesolo_mi::Teleport>();
  tp.aim = engine::Ref<engine::GameObject>(aim);
  tp.teleportTmp = engine::Ref<engine::GameObject>(tmp);
  tp.blocker = engine::Ref<engine::Object>(blocker);
  tp.teleportDelay = 0.2f;
  // The points differ from each other in position, so a hop out of order or a repeated point would
  // show.
  const Vector3 points[] = {{3, 0, 5}, {-3, 0, 6}, {0, 1, 7}};
  for (const Vector3& p : points) tp.teleportPoints.emplace_back(s.Make("Point", p));
  CallCounter& finals = MakeCounter(s);
  ASSERT_TRUE(tp.onFinalTeleport.AddCall(finals, "Count"));
  s.scene.Frame();

  // The aim is 10 units away here, and 0.3 in the hops below. The release alone must not trigger a
  // hop.
  aim.transform().setPosition({10, 0, 5});  // a release far from it does nothing
  s.Tap();
  s.Seconds(0.5f);
  props_test::ExpectVectorNear(enemy.transform().position(), {0, 0, 5}, 1e-4f);

  for (int hop = 0; hop < 3; ++hop) {
    SCOPED_TRACE(hop);
    // The aim is placed anew from the enemy's current position for each hop, because the last hop
    // took the enemy away from it.
    aim.transform().setPosition(enemy.transform().position() + Vector3{0.3f, 0, 0});
    s.Tap();
    props_test::ExpectVectorNear(enemy.transform().position(), {0, -50, 0}, 1e-4f);  // parked on the way
    // The enemy stays parked for the delay of 0.2 s and then appears at its point, so half a
    // second covers the hop.
    s.Seconds(0.5f);
    props_test::ExpectVectorNear(enemy.transform().position(), points[hop], 1e-4f);
    // The blocker follows to 2 units beyond the point along z: for the first hop, (3, 0, 5) puts
    // it at (3, 0, 7).
    props_test::ExpectVectorNear(blocker.transform().position(), points[hop] + Vector3{0, 0, 2}, 1e-4f);
  }
  // The event belongs to the last point, so three hops raise it once.
  EXPECT_TRUE(tp.isFinal);
  EXPECT_EQ(finals.calls, 1);
  // The aim lies exactly on the enemy, as near as it can be, so nothing but the final state can be
  // what holds the enemy in place.
  aim.transform().setPosition(enemy.transform().position());
  s.Tap();
  s.Seconds(0.5f);
  props_test::ExpectVectorNear(enemy.transform().position(), points[2], 1e-4f);
}

TEST(PuzzleTest, BlendsTakeTwoSecondsWhileItLivesAndTheirOldTimeAfter) {
  PropScene s;
  // The camera brain is made before the puzzle because the puzzle changes its blend time as soon
  // as it is added, with no frame in between.
  auto& brain = s.Make("Main Camera").AddComponent<engine::CameraBrain>();
  brain.defaultBlend = 0.7f;
  engine::GameObject& level = s.Make("Level");
  engine::GameObject& piece = s.Make("Piece", {0, 5, 0}, &level);
  engine::GameObject& slot = s.Make("Slot", {1, 0, 0}, &level);
  auto& puzzle = level.AddComponent<vesolo_mi::Puzzle>();
  puzzle.lastPiece = engine::Ref<engine::GameObject>(piece);
  puzzle.lastPieceTarget = engine::Ref<engine::GameObject>(slot);
  CallCounter& done = MakeCounter(s);
  ASSERT_TRUE(puzzle.onPuzzleComplete.AddCall(done, "Count"));
  EXPECT_FLOAT_EQ(brain.defaultBlend, 2);
  s.Seconds(3.1f);
  EXPECT_EQ(done.calls, 1);
  props_test::ExpectVectorNear(piece.transform().position(), {1, 0, 0}, 1e-4f);
  // The puzzle sits on the level object and goes with it. It must hand back the 0.7 s it found, or
  // later blends would keep its two seconds.
  s.scene.Destroy(level);
  s.scene.Frame();
  EXPECT_FLOAT_EQ(brain.defaultBlend, 0.7f);
}

// The two faults are of different kinds: Death refers to an object that exists but carries no
// Enemy, while the button's reference was left empty. Both messages give the path from the root,
// so the object can be found in a large level.
TEST(PropFieldCheckTest, AnEmptyOrWrongReferenceNamesTheObjectAndTheField) {
  PropScene s;
  engine::GameObject& root = s.Make("Level");
  engine::GameObject& notAnEnemy = s.Make("Crate", {0, 0, 0}, &root);
  auto& wrong = s.Make("Watcher", {0, 0, 0}, &root).AddComponent<vesolo_mi::Death>();
  wrong.enemy = engine::Ref<engine::Object>(notAnEnemy);
  s.Make("Button", {0, 0, 0}, &root).AddComponent<vesolo_mi::GimiicButton>();
  // The recorder is created before the first frame, since the components report while starting up.
  engine::testing::LogRecorder log;
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Watcher: vesolo_mi.Death.enemy: points at 'Level/Crate' which has no Enemy"));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Button: vesolo_mi.GimiicButton.buttonTop: is not set"));
  std::vector<std::string> lines;
  // The same tree can be checked without playing it. Exactly two lines means that the fields which
  // may stay empty are not reported.
  engine::CheckTree(root, "Levels/level_x.prefab", lines);
  EXPECT_EQ(lines.size(), 2u);
}
