// The prop kit's props and mini-games: the black hole's pull, the elevator's countdown and arrival,
// the slot machine's win rule, the moles' timing, the lights, launchers and clickers.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/level/level.h"
#include "gimmicks/props/mini_games.h"
#include "gimmicks/props/props.h"
#include "prop_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using props_test::ExpectVectorNear;
using props_test::PropScene;

// Gravity is off, so a ball's speed changes only through what the test itself brings in: a pull, a
// launch, a contact or a direct set. The scene owns the object, so the returned reference must not
// be used after the ball is destroyed.
engine::Rigidbody& MakeBall(PropScene& s, Vector3 at) {
  engine::GameObject& ball = s.Make("Ball", at);
  ball.AddComponent<engine::SphereCollider>().setRadius(0.25f);
  auto& body = ball.AddComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  return body;
}

// A trigger reports overlaps but does not block, so a body can pass through it to the centre.
engine::SphereCollider& MakeTrigger(engine::GameObject& o, float radius) {
  auto& c = o.AddComponent<engine::SphereCollider>();
  c.setRadius(radius);
  c.setIsTrigger(true);
  return c;
}

// Teleports a body (and its object) and clears its speed.
void Put(engine::Rigidbody& body, Vector3 at) {
  // The move goes through the body, and the speed is cleared with it, so a velocity read
  // afterwards was gained after the teleport.
  body.setPosition(at);
  body.setVelocity({0, 0, 0});
}

}  // namespace

TEST(BlackHoleTest, PullsWhatIsInItsRangeOnlyWhileItIsThereAndSwallowsReceivers) {
  PropScene s;
  engine::GameObject& hole = s.Make("Hole");
  auto& origin = hole.AddComponent<vesolo_mi::BlackHoleOrigin>();
  origin.power = 10;
  MakeTrigger(hole, 0.5f);
  engine::GameObject& range = s.Make("Range");
  MakeTrigger(range, 5);
  range.AddComponent<vesolo_mi::BlackHoleRange>().origin = engine::Ref<engine::Object>(origin);
  engine::Rigidbody& ball = MakeBall(s, {3, 0, 0});
  engine::Rigidbody& outside = MakeBall(s, {20, 0, 0});
  outside.setMass(50);

  s.Seconds(0.2f);
  EXPECT_TRUE(origin.IsPulling(ball));
  EXPECT_FALSE(origin.IsPulling(outside));
  EXPECT_LT(ball.velocity().x, -1.0f) << "pulled towards the centre";
  EXPECT_NEAR(outside.velocity().x, 0, 1e-5f);

  // The range has to notice the exit as well as the entry; a body that stayed on the pulled list
  // would still be drawn from 30 units away.
  Put(ball, {30, 0, 0});  // leaves the range
  s.Seconds(0.2f);
  EXPECT_FALSE(origin.IsPulling(ball));
  // Some pull may still act before the exit is noticed. Clearing the speed again leaves only what
  // is gained after that, which must be nothing.
  Put(ball, {30, 0, 0});
  s.Seconds(0.2f);
  EXPECT_NEAR(ball.velocity().x, 0, 1e-5f) << "no pull once out";

  // The return is on the y axis, so a speed left over from the first pull along x could not pass
  // for a new one. It also shows that leaving does not bar a body from being pulled again.
  Put(ball, {0, 3, 0});  // comes back
  s.Seconds(0.2f);
  EXPECT_TRUE(origin.IsPulling(ball));
  EXPECT_LT(ball.velocity().y, -1.0f);

  engine::GameObject& victim = s.Make("Victim");
  engine::GameObject& part = s.Make("Part", {0, 2, 0}, &victim);
  part.AddComponent<engine::SphereCollider>().setRadius(0.2f);
  part.AddComponent<engine::Rigidbody>().setUseGravity(false);
  // The collider, body and receiver sit on the child while root names the parent, and it is the
  // parent that gets switched off. Swallowing therefore removes the whole figure, not just the
  // part that reached the centre.
  part.AddComponent<vesolo_mi::BlackHoleReceiver>().root = engine::Ref<engine::GameObject>(victim);
  s.Seconds(1.5f);
  EXPECT_FALSE(victim.activeSelf()) << "pulled into the centre and swallowed";
}

// Counted from the call, the checks fall at 1.2, 2.2, 3.2, 4.3 and 4.9 s. The changes they look
// for are due at 1, 2, 3, 4 and 4.5 s, so each check comes shortly after its change.
TEST(ElevatorTest, CountsItsLampsDownThenTheFloorArrivesAndTheDoorsOpen) {
  PropScene s;
  // The two materials serve as identities: the lamps are compared by pointer, so nothing has to be
  // rendered.
  auto on = std::make_shared<engine::Material>(nullptr);
  auto off = std::make_shared<engine::Material>(nullptr);
  engine::GameObject& shaft = s.Make("Elevator");
  auto& elevator = shaft.AddComponent<vesolo_mi::Elevator>();
  elevator.onMaterial = on;
  elevator.offMaterial = off;
  std::vector<engine::MeshRenderer*> lamps;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& lamp = s.Make("Lamp", {0, 3.0f - static_cast<float>(i), 0}, &shaft);
    lamps.push_back(&lamp.AddComponent<engine::MeshRenderer>());
    // The list runs from the top lamp to the bottom one, while the countdown starts at its end:
    // index 2 lights first and index 0 last.
    elevator.lights.emplace_back(lamp);
  }
  engine::GameObject& floor = s.Make("Floor", {0, -6, 0}, &shaft);
  elevator.floor = engine::Ref<engine::GameObject>(floor);
  elevator.floorTarget = engine::Ref<engine::GameObject>(s.Make("FloorTarget", {0, 0, 0}));
  engine::GameObject& door = s.Make("Door", {0.5f, 0, 0}, &shaft);
  elevator.doors.emplace_back(door);
  elevator.doorTargets.emplace_back(s.Make("DoorOpen", {1.5f, 0, 0}));

  // The button: the first solid contact calls it, later ones do nothing.
  engine::GameObject& buttonObject = s.Make("Button", {0, 0, -2});
  buttonObject.AddComponent<engine::BoxCollider>();
  auto& button = buttonObject.AddComponent<vesolo_mi::ElevatorButton>();
  button.elevator = engine::Ref<engine::Object>(elevator);
  engine::Rigidbody& ball = MakeBall(s, {0, 0, -4});
  ball.setVelocity({0, 0, 6});
  // The loop stops in the frame of the call because the later waits are measured from there;
  // running on would shift every check. The limit of 50 frames makes a missed contact fail instead
  // of hanging.
  for (int frame = 0; frame < 50 && !elevator.called(); ++frame) s.scene.Frame();
  ASSERT_TRUE(elevator.called()) << "the ball's contact calls it";

  // From the call: the last lamp lit after 1 s, the middle after 2 s (the last off), the first
  // after 3 s; then the floor rises for 1 s and the doors open for 0.5 s.
  auto lit = [&] {
    std::vector<int> state;
    // A lamp shows 1 for the on material, 0 for the off one and -1 for neither. The -1 tells a
    // lamp the countdown has not reached from one it has already put out.
    for (auto* l : lamps) state.push_back(l->sharedMaterial() == on ? 1 : l->sharedMaterial() == off ? 0 : -1);
    return state;
  };
  s.Seconds(1.2f);
  EXPECT_EQ(lit(), (std::vector<int>{-1, -1, 1}));
  s.Seconds(1);
  EXPECT_EQ(lit(), (std::vector<int>{-1, 1, 0}));
  // At 2.2 s the floor must still be at its start, since it may not move until the count is over.
  ExpectVectorNear(floor.transform().position(), {0, -6, 0}, 1e-4f);
  s.Seconds(1);
  EXPECT_EQ(lit(), (std::vector<int>{1, 0, 0}));
  s.Seconds(1.1f);
  ExpectVectorNear(floor.transform().position(), {0, 0, 0}, 1e-4f);
  s.Seconds(0.6f);
  ExpectVectorNear(door.transform().position(), {1.5f, 0, 0}, 1e-4f);
}

// The sum takes in all three reels, the last included. Stops 1, 2, 0 give 3, and 3 mod 3 is 0, the
// last index, so they win. Stops 2, 2, 1 give 5, and 5 mod 3 is 2, not 1, so they lose; adding
// just the first two would give 4 mod 3 = 1 and a false win. Three equal faces are no win in
// themselves: 2, 2, 2 give 6 mod 3 = 0.
TEST(SlotMachineTest, WinsWhenTheLastIndexIsTheSumModuloThreeElseRollsAgain) {
  struct Case {
    std::vector<int> stops;
    bool wins;
  };
  const Case cases[] = {{{1, 2, 0}, true}, {{1, 1, 1}, false}, {{0, 0, 0}, true}, {{2, 2, 1}, false}, {{2, 2, 2}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stops));
    PropScene s;
    engine::GameObject& cabinet = s.Make("Slot");
    auto& machine = cabinet.AddComponent<vesolo_mi::SlotMachine>();
    props_test::CallCounter& wins = props_test::MakeCounter(s);
    // The binding is asserted because an unbound counter would stay at 0 and let the losing cases
    // pass for the wrong reason.
    ASSERT_TRUE(machine.onWin.AddCall(wins, "Count"));
    std::vector<vesolo_mi::Slot*> reels;
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& reel = s.Make("Reel", {static_cast<float>(i), 0, 0}, &cabinet);
      auto& slot = reel.AddComponent<vesolo_mi::Slot>();
      for (int p = 0; p < 8; ++p) slot.point.emplace_back(s.Make("Face", {0, 0, 0}, &reel));
      machine.slots.emplace_back(reel);
      reels.push_back(&slot);
    }
    // The reels start rolling by themselves, but they need a frame before that can be seen.
    s.scene.Frame();
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(reels[i]->rolling());
      // The face is written before StopRoll so that the reel settles on the chosen one and not on
      // wherever its rolling had got to.
      reels[i]->current = c.stops[i];  // the face it stops on
      reels[i]->StopRoll();
      EXPECT_FALSE(reels[i]->rolling());
    }
    // A reel takes about half a second to settle and as long again to report. At 0.9 s no report
    // has come in; at 1.2 s all three have and the round is judged.
    s.Seconds(0.9f);
    EXPECT_EQ(machine.count, 0) << "reels report half a real second after settling";
    EXPECT_EQ(wins.calls, 0);
    s.Seconds(0.3f);
    EXPECT_EQ(wins.calls, c.wins ? 1 : 0);
    // Both totals are back at 0 after a win as well as a loss, so a following round does not start
    // from old values.
    EXPECT_EQ(machine.count, 0);
    EXPECT_EQ(machine.sum, 0);
    for (auto* r : reels) EXPECT_EQ(r->rolling(), !c.wins);
  }
}

// With four faces at a roll speed of 1, a face lasts 0.25 s. After 0.6 s two have gone by and the
// third has begun, hence index 2.
TEST(SlotTest, AStoppedReelSettlesOnTheAngleOfItsFaceAndStopsAdvancing) {
  PropScene s;
  engine::GameObject& cabinet = s.Make("Slot");
  auto& machine = cabinet.AddComponent<vesolo_mi::SlotMachine>();
  engine::GameObject& reel = s.Make("Reel", {0, 0, 0}, &cabinet);
  auto& slot = reel.AddComponent<vesolo_mi::Slot>();
  slot.rollSpeed = 1;
  for (int p = 0; p < 4; ++p) slot.point.emplace_back(s.Make("Face", {0, 0, 0}, &reel));
  machine.slots.emplace_back(reel);
  s.Seconds(0.6f);  // 0.25 s a face: past two faces
  EXPECT_EQ(slot.current, 2);
  slot.StopRoll();
  s.Seconds(0.55f);
  const engine::Quaternion expected = engine::Quat::Euler({0, 90, -90});
  // Rotated axes are compared instead of quaternion components, because q and -q are the same
  // rotation. Two axes are enough, since they fix the third.
  for (const Vector3& axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}})
    ExpectVectorNear(reel.transform().localRotation() * axis, expected * axis, 1e-3f);
  // This wait runs past the reel's report. By the win rule a lone reel on face 2 makes a sum of 2,
  // and 2 mod 3 is its own index, so the machine does not set it rolling again.
  s.Seconds(1);
  EXPECT_EQ(slot.current, 2) << "a stopped reel no longer advances";
  EXPECT_EQ(machine.count, 0) << "a machine of one reel judged the report at once";
}

TEST(MoguraTest, AMolePopsUpAfterItsDelayHidesOnTimeAndNeverSharesAPoint) {
  PropScene s;
  engine::GameObject& table = s.Make("Table");
  auto& moles = table.AddComponent<vesolo_mi::MoguraTable>();
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& point = s.Make("Hole", {2.0f * static_cast<float>(i), -1, 0}, &table);
    s.Make("Top", {2.0f * static_cast<float>(i), 1, 0}, &point);
    moles.spawnPoints.emplace_back(point);
  }
  engine::GameObject& parent = s.Make("Moles");
  moles.enemyParent = engine::Ref<engine::GameObject>(parent);
  std::vector<vesolo_mi::Mogura*> all;
  // The moles start at the origin and the table is given just their parent, so it has to find them
  // below it and place them in holes itself.
  for (int i = 0; i < 2; ++i) all.push_back(&s.Make("Mole", {0, 0, 0}, &parent).AddComponent<vesolo_mi::Mogura>());
  s.scene.Frame();
  auto y = [&](int i) { return all[static_cast<std::size_t>(i)]->transform().position().y; };
  EXPECT_NEAR(y(0), -1, 1e-4f) << "waits in its hole";
  s.Seconds(0.4f);
  EXPECT_NEAR(y(0), -1, 1e-4f);
  s.Seconds(0.6f);  // 1.0 s: up
  EXPECT_NEAR(y(0), 1, 1e-3f);
  EXPECT_NEAR(all[0]->transform().localScale().x, 1, 1e-3f);
  s.Seconds(0.4f);  // 1.4 s: still up
  EXPECT_NEAR(y(0), 1, 1e-3f);
  s.Seconds(0.6f);  // 2.0 s: shrunk, on the way down
  // The scale reaches 0 while the mole is still above its hole, so it vanishes before the descent
  // ends.
  EXPECT_NEAR(all[0]->transform().localScale().x, 0, 1e-3f);
  EXPECT_GT(y(0), -1);
  // Two moles share three points, so a free one remains at every hop. The check runs each frame
  // because a clash could last a short while, and it is fatal so that one clash does not repeat
  // for hundreds of frames.
  for (int frame = 0; frame < 400; ++frame) {
    s.scene.Frame();
    ASSERT_NE(all[0]->point, all[1]->point) << "frame " << frame;
  }
  // A kill scores 25 and stops the mole where it is. The two seconds that follow are as long as
  // the stretch in which it rose and hid above, so a cycle still running would show as movement.
  all[0]->OnKilled();
  EXPECT_EQ(moles.score, 25);
  const Vector3 stopped = all[0]->transform().position();
  s.Seconds(2);
  ExpectVectorNear(all[0]->transform().position(), stopped, 1e-5f);
}

// Two components act on the same sun: the switcher turns its object off and zeroes the ambient
// light, while the day setter writes the light's intensity. The starting values 0.8 and 1.2 differ
// from anything they write, so a restored value cannot be mistaken for a written one.
TEST(LightsTest, TheSwitcherDarkensTheSceneAndDestroyingItLightsItAgain) {
  PropScene s;
  auto& settings = s.Make("Settings").AddComponent<engine::RenderSettings>();
  settings.ambientIntensity = 0.8f;
  engine::GameObject& sun = s.Make("Directional Light");
  auto& light = sun.AddComponent<engine::Light>();
  light.intensity = 1.2f;
  engine::GameObject& switcher = s.Make("Switch");
  switcher.AddComponent<vesolo_mi::LightSwitcher>().night = true;
  auto& day = s.Make("Day").AddComponent<vesolo_mi::DaySetter>();
  day.sun = engine::Ref<engine::Object>(light);
  day.dayTime = vesolo_mi::DaySetter::DayTime::Noon;
  s.scene.Frame();
  EXPECT_FALSE(sun.activeSelf());
  EXPECT_EQ(settings.ambientIntensity, 0);
  EXPECT_FLOAT_EQ(light.intensity, 1.5f);
  day.SetDayTime(3);
  EXPECT_FLOAT_EQ(light.intensity, 0);
  // The destruction is checked after a frame has run. Both components must then put back what they
  // found, not fixed defaults.
  s.scene.Destroy(switcher);
  s.scene.Destroy(day.gameObject());
  s.scene.Frame();
  EXPECT_TRUE(sun.activeSelf());
  EXPECT_FLOAT_EQ(settings.ambientIntensity, 0.8f);
  EXPECT_FLOAT_EQ(light.intensity, 1.2f);
}

// The launches divide by the mass of 2: 10 gives a speed of 5 along z, and 4 adds 2 along y while
// the first speed stays.
TEST(LauncherTest, ThrowsAlongItsAxesAndSetsASpeedAlongItsMotion) {
  PropScene s;
  engine::Rigidbody& body = MakeBall(s, {0, 0, 0});
  body.setMass(2);
  auto& launcher = body.gameObject().AddComponent<vesolo_mi::Launcher>();
  s.scene.Frame();
  launcher.Launch(10);
  s.scene.Frame();
  ExpectVectorNear(body.velocity(), {0, 0, 5}, 1e-3f);
  launcher.LaunchUp(4);
  s.scene.Frame();
  ExpectVectorNear(body.velocity(), {0, 2, 5}, 1e-3f);
  // No frame is needed here because the velocity is set directly. The motion (0, 2, 5) has length
  // about 5.39, so at speed 1 it becomes roughly (0, 0.37, 0.93).
  launcher.SetSpeed(1);
  ExpectVectorNear(body.velocity(), engine::Vec3::Normalized(Vector3{0, 2, 5}), 1e-3f);
}

TEST(ClickerTest, SlidesAwayOnceItsCountIsUsedUp) {
  PropScene s;
  engine::GameObject& root = s.Make("Stack");
  engine::GameObject& top = s.Make("Clicker", {0, 0, 0}, &root);
  top.AddComponent<engine::BoxCollider>();
  auto& clicker = top.AddComponent<vesolo_mi::Clicker>();
  clicker.initialCount = 2;
  clicker.count = 2;
  // The ball covers the 2 units to the clicker in about 0.25 s, which leaves time for the slide
  // within the 0.6 s. It is destroyed after its hit so that it cannot count twice, and a new one
  // is thrown for the next.
  for (int hit = 1; hit <= 2; ++hit) {
    SCOPED_TRACE(hit);
    engine::Rigidbody& ball = MakeBall(s, {0, 0, -2});
    ball.setVelocity({0, 0, 8});
    s.Seconds(0.6f);
    s.scene.Destroy(ball.gameObject());
    s.scene.Frame();
    EXPECT_EQ(clicker.count, 2 - hit);
    EXPECT_NEAR(root.transform().position().z, hit == 2 ? 10 : 0, 1e-3f);
  }
}

// Without a level the clicker moves the topmost object, as in the test above. Here that would drag
// the whole game along, so the climb must stop at the object directly below the Level, the
// Shutter.
TEST(ClickerTest, InALevelOnlyItsOwnPropSlidesNeverTheLevelOrWhatHoldsIt) {
  PropScene s;
  engine::GameObject& game = s.Make("Main");
  engine::GameObject& level = s.Make("Level", {0, 0, 0}, &game);
  level.AddComponent<Level>();
  engine::GameObject& prop = s.Make("Shutter", {1, 0, 0}, &level);
  engine::GameObject& plank = s.Make("Plank", {1, 1, 0}, &prop);
  plank.AddComponent<engine::BoxCollider>();
  auto& clicker = plank.AddComponent<vesolo_mi::Clicker>();
  clicker.count = 1;
  engine::Rigidbody& ball = MakeBall(s, {1, 1, -2});
  ball.setVelocity({0, 0, 8});
  s.Seconds(0.6f);
  EXPECT_NEAR(prop.transform().position().z, 10, 1e-3f);
  EXPECT_NEAR(plank.transform().localPosition().z, 0, 1e-3f) << "the plank rides with its prop";
  EXPECT_NEAR(level.transform().position().z, 0, 1e-6f);
  EXPECT_NEAR(game.transform().position().z, 0, 1e-6f);
}

TEST(MirrorTest, InitNeedsALevelAndMakesOneHandOnly) {
  PropScene s;
  engine::GameObject& notALevel = s.Make("Crate");
  auto& mirror = s.Make("Mirror").AddComponent<vesolo_mi::Mirror>();
  engine::testing::LogRecorder log;
  // An object without a Level and a null are both refused with an error and leave the mirror
  // without a hand. The recorder exists before these calls because it has to catch their messages.
  mirror.Init(&notALevel);
  mirror.Init(nullptr);
  EXPECT_EQ(mirror.hand(), nullptr);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Mirror: vesolo_mi.Mirror.Init: the argument is no Level"));
  s.Seconds(0.1f);  // a hand-less mirror ignores the pointer
  EXPECT_EQ(mirror.transform().childCount(), 0);
}
