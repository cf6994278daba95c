// The level scripts of kills, triggers and physics on the fixed clock: the cannonball's five
// pushes, the train that loses only a dead rider, the suction cup that sticks to the nearest part,
// the kill count that fires once, slow motion that always gives the time scale back, the clock
// that stops, the warp, and a pulley fixture level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/layers.h"
#include "engine/core/reflection_types.h"
#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/register.h"
#include "game/effects/rigidbody_event.h"
#include "game/hand/hand.h"
#include "game/player/player.h"
#include "game/register.h"
#include "gimmicks/level_scripts/body_settings.h"
#include "gimmicks/level_scripts/kills.h"
#include "gimmicks/level_scripts/launchers.h"
#include "gimmicks/level_scripts/register_level_scripts.h"
#include "gimmicks/level_scripts/rubber_cup.h"
#include "tests/gimmicks/reactions/reaction_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

// Opens a component's callbacks to the test, so one entry or touch is one call.
template <class T>
struct TriggerProbe : T {
  using T::OnTriggerEnter;
};
// For scripts that answer both collisions and triggers, such as the train, which starts on a touch
// and ends on a trigger.
template <class T>
struct TouchProbe : T {
  using T::OnCollisionEnter;
  using T::OnTriggerEnter;
};

struct ScriptScene : reactions_test::ReactionScene {
  ScriptScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterLevelScriptsTypes();
    // The scripts tell the fist by its layer, and naming the layer lets them look it up as
    // "Player" as well as by number.
    engine::LayerMask::SetLayerName(Enemy::kPlayerLayer, "Player");
  }
  // A collider on the fist's layer, out of everyone's way.
  engine::Collider& Fist() {
    // At y -50 the fist meets nothing by itself. The tests hand its collider to a callback
    // instead, so each touch happens exactly when they say.
    engine::GameObject& fist = scene.CreateGameObject("hand");
    fist.setLayer(Enemy::kPlayerLayer);
    fist.transform().setPosition({0, -50, 0});
    return fist.AddComponent<engine::SphereCollider>();
  }
  // A thing differs from the fist by its layer and from other things by its name, which is how the
  // tests show what a script goes by.
  engine::Collider& Thing(const char* name, engine::Vector3 at = {0, -60, 0}) {
    engine::GameObject& o = scene.CreateGameObject(name);
    o.transform().setPosition(at);
    return o.AddComponent<engine::BoxCollider>();
  }
};

// Fills in just who touched. The contact's speed stays at its default, so a test of a script that
// weighs the blow has to set relativeVelocity itself. The collision points at the collider and
// must not outlive it.
engine::Collision TouchBy(engine::Collider& other) {
  engine::Collision c;
  c.collider = &other;
  c.gameObject = &other.gameObject();
  return c;
}

// Counts the raises of the event it is wired to.
class RaiseCount : public engine::Component {
 public:
  int raised = 0;
  void Note() { ++raised; }
  // An event call finds its method by name, so Note has to be reflected, and the type registered,
  // before the event is raised.
  static void Reflect(engine::TypeBuilder<RaiseCount>& t) { t.Method("Note", &RaiseCount::Note); }
};

}  // namespace

TEST(CannonHumanTest, TheFistSetsItOffAndTheRagdollIsPushedOnExactlyFivePhysicsSteps) {
  ScriptScene s;
  Enemy& e = s.MakeEnemy("Gunner", {0, 0, 0});
  engine::GameObject& aim = s.scene.CreateGameObject("Aim");
  // Turning the aim to +x makes the pushes show in velocity.x. A cannon that used its own forward,
  // or the world's +z, would leave that at zero.
  aim.transform().setRotation(engine::Quat::Euler({0, 90, 0}));  // forward is +x
  engine::GameObject& flash = s.scene.CreateGameObject("Flash");
  flash.SetActive(false);
  auto& cannon = s.scene.CreateGameObject("Cannon").AddComponent<TriggerProbe<CannonHuman>>();
  cannon.enemy = engine::Ref<engine::Object>(e);
  cannon.forward = engine::Ref<engine::GameObject>(aim);
  cannon.explosion = engine::Ref<engine::GameObject>(flash);
  cannon.force = 3;
  engine::Collider& fist = s.Fist();
  engine::Rigidbody* part = e.ragdollRigidbodies[0].get();
  // One frame lets the scripts start before the first callback is called by hand.
  s.scene.Frame();

  cannon.OnTriggerEnter(&s.Thing("Crate"));
  EXPECT_FALSE(e.killed) << "only the hand sets it off";
  cannon.OnTriggerEnter(&fist);
  EXPECT_TRUE(e.killed);
  EXPECT_TRUE(flash.activeSelf());
  std::vector<float> gains;
  // Read after the kill and before any step, so that whatever the kill itself did to the speed is
  // not counted as a push.
  float before = part->velocity().x;
  for (int i = 0; i < 8; ++i) {  // one physics step a frame
    s.scene.Frame();
    const float now = part->velocity().x;
    gains.push_back(now - before);
    before = now;
  }
  // Each push adds the force of 3 straight to the speed along the aim, 15 in all. The three extra
  // steps with a gain of 0 show that the pushing stops after the fifth.
  const std::vector<float> expected{3, 3, 3, 3, 3, 0, 0, 0};
  for (std::size_t i = 0; i < gains.size(); ++i) EXPECT_NEAR(gains[i], expected[i], 0.05f) << "step " << i;
}

TEST(TrainTest, AKilledRiderLosesOnlyItsOwnJointAndTheEndThrowsTheRestOff) {
  ScriptScene s;
  engine::GameObject& train = s.scene.CreateGameObject("Train");
  train.AddComponent<engine::BoxCollider>();
  auto& body = train.AddComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  auto& t = train.AddComponent<TouchProbe<dv_4_Train>>();
  std::vector<Enemy*> riders;
  for (int i = 0; i < 3; ++i) {
    Enemy& e = s.MakeEnemy("Rider", {static_cast<float>(i), 0.5f, 0});
    // A kinematic body would not be dragged by its joint, so the riders are made to move freely
    // before they are tied on.
    e.rigidBody->setIsKinematic(false);
    auto& joint = train.AddComponent<engine::FixedJoint>();
    joint.setConnectedBody(e.rigidBody.get());
    // The two lists run in parallel: joints[i] holds enemies[i]. The train needs that pairing to
    // know which joint to drop when a rider dies.
    t.joints.emplace_back(joint);
    t.enemies.emplace_back(e);
    riders.push_back(&e);
  }
  s.scene.Frame();
  t.OnCollisionEnter(TouchBy(s.Thing("Crate")));
  s.scene.Frame();
  EXPECT_FALSE(t.run) << "only the hand starts it";
  t.OnCollisionEnter(TouchBy(s.Fist()));
  s.scene.RunFrames(5);
  EXPECT_TRUE(t.run);
  // Set to full speed before each step; the riders it drags take some of it in the step.
  EXPECT_GT(body.velocity().z, dv_4_Train::kSpeed / 2);
  // More than 5 units in five frames of 0.02 s means over 50 units a second on average, so the
  // riders are really pulled along and not just nudged.
  EXPECT_GT(riders[0]->transform().position().z, 5) << "the riders ride along";

  riders[1]->Kill(Enemy::KillType::Punch, {}, {}, 0);
  // The train looks at its riders as it runs, so it needs a few frames to notice the death and let
  // the joint go.
  s.scene.RunFrames(3);
  EXPECT_TRUE(t.joints[0]) << "the living riders ride on";
  // The dropped joint leaves an empty reference in its place and the list is not shortened, so
  // index 2 still means the third rider.
  EXPECT_FALSE(t.joints[1]) << "the punched rider falls off";
  EXPECT_TRUE(t.joints[2]);
  ASSERT_EQ(train.GetComponents<engine::FixedJoint>().size(), 2u);
  // Among the train's components, unlike in its own list, the joints close up: after the middle
  // one is gone, index 1 is the third rider's.
  EXPECT_EQ(train.GetComponents<engine::FixedJoint>()[1]->connectedBody(), riders[2]->rigidBody.get());

  t.OnTriggerEnter(&s.Thing("Tunnel"));
  EXPECT_FALSE(riders[0]->killed) << "only the trigger named EndTrigger ends the run";
  t.OnTriggerEnter(&s.Thing("EndTrigger"));
  EXPECT_TRUE(riders[0]->killed);
  EXPECT_TRUE(riders[2]->killed);
  // Checked before another frame runs, so that neither gravity nor contacts have changed the speed
  // the throw gave.
  kit_test::ExpectVectorNear(riders[2]->ragdollRigidbodies[0]->velocity(), {0, 0, dv_4_Train::kThrow}, 1e-3f);
  EXPECT_FALSE(t.run);
  s.scene.Frame();
  // The joints are destroyed during the frame after the end, while run is cleared at once.
  EXPECT_TRUE(train.GetComponents<engine::FixedJoint>().empty());
  EXPECT_LT(engine::Vec3::Magnitude(body.velocity()), 1) << "the train stops";
}

TEST(RubberCupTest, ACupTouchingAnEnemySticksToItsNearestPartAndTheNextGrabMakesAFreshCup) {
  ScriptScene s;
  engine::GameObject& templ = s.scene.CreateGameObject("CupTemplate");
  templ.AddComponent<engine::SphereCollider>().setIsTrigger(true);
  templ.AddComponent<dv_6_RubberCup>();
  // The template is switched off so that it does not act as a cup itself; the manager makes its
  // cups as copies of it.
  templ.SetActive(false);
  engine::GameObject& managerObject = s.scene.CreateGameObject("Cups");
  auto& manager = managerObject.AddComponent<dv_6_RubberCupManager>();
  manager.cup = engine::Ref<engine::GameObject>(templ);
  s.scene.Frame();
  ASSERT_EQ(manager.made, 1) << "one cup at start";
  dv_6_RubberCup* cup = manager.item.get();
  ASSERT_NE(cup, nullptr);
  // There is no player above the manager here, so the cup hangs on the manager's own object.
  EXPECT_EQ(cup->transform().parent(), &managerObject.transform());
  manager.OnGrab();
  EXPECT_EQ(manager.made, 1) << "a held cup is not replaced";

  Enemy& e = s.MakeEnemy("Enemy", {0, 0, 3});
  engine::GameObject& foot = s.scene.CreateGameObject("Foot", &e.transform());
  foot.transform().setLocalPosition({0, 0.1f, 0});
  engine::Collider& footCollider = foot.AddComponent<engine::SphereCollider>();
  // The foot is at (0, 0.1, 3), so the cup is 1.2 below-to-above and 0.3 along z from it, about
  // 1.24 units away. The chest part is closer, which tells "nearest" from "touched".
  cup->transform().setPosition({0, 1.3f, 2.7f});  // nearer the chest part than the foot it touches
  // The cup is a copy made by the manager, not a probe, so its callback is called through the
  // listener interface.
  static_cast<engine::TriggerListener*>(cup)->OnTriggerEnter(&footCollider);
  EXPECT_FALSE(cup->setParent) << "it sticks after the frame's updates";
  s.scene.Frame();
  EXPECT_TRUE(cup->setParent);
  EXPECT_EQ(cup->transform().parent(), &e.ragdollRigidbodies[0]->transform()) << "the nearest part, not the one touched";
  // The cup moves right onto the part when it sticks and does not keep the distance it had at the
  // touch.
  kit_test::ExpectVectorNear(cup->transform().position(), e.ragdollRigidbodies[0]->transform().position(), 1e-4f);
  // The cup object still exists; the manager merely lets go of it. That empty reference is what
  // allows the next grab to make another.
  EXPECT_FALSE(manager.item) << "a stuck cup leaves the manager";
  manager.OnGrab();
  EXPECT_EQ(manager.made, 2);
  EXPECT_NE(manager.item.get(), cup);
}

TEST(RubberCupTest, ItSticksToTheFirstThingItMeetsExceptTheGroundThePlayerAndOtherCups) {
  ScriptScene s;
  engine::GameObject& cupObject = s.scene.CreateGameObject("Cup");
  cupObject.AddComponent<engine::SphereCollider>().setIsTrigger(true);
  auto& cup = cupObject.AddComponent<TriggerProbe<dv_6_RubberCup>>();
  engine::GameObject& otherCup = s.scene.CreateGameObject("OtherCup");
  otherCup.AddComponent<dv_6_RubberCup>();
  // The rim is a plain box under the other cup, so the cup has to look up through the parents to
  // know it for part of a cup.
  engine::Collider& otherCupPart = s.scene.CreateGameObject("Rim", &otherCup.transform()).AddComponent<engine::BoxCollider>();
  s.scene.Frame();

  // Three different reasons to pass: the name "Ground", the fist's layer, and a cup above the
  // collider. The ground and the wall are made alike and differ only in name.
  cup.OnTriggerEnter(&s.Thing("Ground"));
  cup.OnTriggerEnter(&s.Fist());
  cup.OnTriggerEnter(&otherCupPart);
  EXPECT_FALSE(cup.setParent);
  engine::Collider& wall = s.Thing("Wall");
  cup.OnTriggerEnter(&wall);
  // On a plain thing the cup sticks within the call, with no frame needed, whereas on an enemy it
  // waits for the frame's updates.
  EXPECT_TRUE(cup.setParent);
  EXPECT_EQ(cup.transform().parent(), &wall.transform());
  cup.OnTriggerEnter(&s.Thing("Crate"));
  EXPECT_EQ(cup.transform().parent(), &wall.transform()) << "a stuck cup stays";
}

TEST(OstelKillCountEventTest, FiresOnceWhenTheCountedDeathsReachTheNumber) {
  struct Case {
    int eventKillCount;
    std::vector<int> deathOrder;  // indices of the three listed enemies, one death a frame
    std::vector<int> raisedAfterEach;
  };
  // The expected values are running totals after each death. With a count of 2 the event is raised
  // at the second death, whichever enemies they are, and the third adds nothing. With a count of
  // 3, two deaths raise nothing.
  const Case cases[] = {
      {2, {0, 1, 2}, {0, 1, 1}},
      {2, {2, 0}, {0, 1}},
      {3, {1, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eventKillCount);
    ScriptScene s;
    // Registered so that the call wired to onKillEvent can find Note by its name.
    engine::TypeRegistry::Global().RegisterComponent<RaiseCount>("Test.RaiseCount");
    engine::GameObject& o = s.scene.CreateGameObject("Counter");
    auto& note = o.AddComponent<RaiseCount>();
    auto& count = o.AddComponent<OstelKillCountEvent>();
    count.eventKillCount = c.eventKillCount;
    count.onKillEvent.AddCall(note, "Note");
    std::vector<Enemy*> listed;
    for (int i = 0; i < 3; ++i) {
      listed.push_back(&s.MakeEnemy("Enemy", {static_cast<float>(i) * 2, 0, 0}));
      count.enemies.emplace_back(*listed.back());
    }
    Enemy& unlisted = s.MakeEnemy("Passer-by", {0, 0, 5});
    s.scene.Frame();
    // Killed first on purpose: if this death counted, a count of 2 would be reached at the first
    // listed death, where 0 raises are expected.
    unlisted.Kill(Enemy::KillType::Punch, {}, {}, 0);
    std::vector<int> raised;
    for (int i : c.deathOrder) {
      listed[static_cast<std::size_t>(i)]->Kill(Enemy::KillType::Punch, {}, {}, 0);
      // The counter notices a death during a frame, so the total is read after two.
      s.scene.RunFrames(2);
      raised.push_back(note.raised);
    }
    EXPECT_EQ(raised, c.raisedAfterEach);
  }
}

TEST(SlowTimeTest, AReleaseSlowsTimeForAboutTwoRealSecondsAndLeavingMidwayGivesTheScaleBack) {
  ScriptScene s;
  engine::Input& input = s.scene.AddSystem<engine::Input>();
  engine::GameObject& level = s.scene.CreateGameObject("Level");
  // The script sits under Level so that the end of the test can remove it together with the level.
  s.scene.CreateGameObject("Slow", &level.transform()).AddComponent<SlowTime>();
  s.scene.RunFrames(5);
  EXPECT_FLOAT_EQ(s.scene.time().timeScale(), 1) << "nothing before a release";
  input.QueuePointer({engine::PointerEvent::Type::Down, 0, {10, 10}});
  s.scene.Frame();
  EXPECT_FLOAT_EQ(s.scene.time().timeScale(), 1) << "a press alone does nothing";
  input.QueuePointer({engine::PointerEvent::Type::Up, 0, {10, 10}});
  // Counts the frames that end slowed and stops at the first one back at normal speed. The limit
  // of 200 makes a scale that is never given back fail the count below and not hang the test.
  int slowFrames = 0;
  for (int i = 0; i < 200; ++i) {
    s.scene.Frame();
    if (s.scene.time().timeScale() != 1) ++slowFrames;
    else break;
  }
  // The release frame takes 5 × 0.02 off the interval of 1, then each slowed frame 5 × 0.002: about
  // 90 frames of 0.02 real seconds.
  EXPECT_NEAR(slowFrames, 91, 2);
  EXPECT_FLOAT_EQ(s.scene.time().timeScale(), 1);

  input.QueuePointer({engine::PointerEvent::Type::Down, 0, {10, 10}});
  s.scene.Frame();
  input.QueuePointer({engine::PointerEvent::Type::Up, 0, {10, 10}});
  s.scene.RunFrames(10);
  // Ten frames are far fewer than the roughly 90 of the slow motion, so it is still running here.
  // Without this check the last one would also pass if time had never slowed.
  ASSERT_FLOAT_EQ(s.scene.time().timeScale(), SlowTime::kSlowScale);
  // The time scale belongs to the scene, which outlives the level, so the script has to restore it
  // as it is destroyed or the next level would play slowed.
  s.scene.Destroy(level);  // the level ends mid-slow-motion
  s.scene.Frame();
  EXPECT_FLOAT_EQ(s.scene.time().timeScale(), 1);
}

TEST(DoNotUseRagdollColliderTest, TheHoldOffTurnsThePartsOffUnlessTheKillCameFirst) {
  struct Case {
    const char* name;
    float killAt;  // seconds after start; negative: never
    bool onAfterwards;
  };
  // The kill times of 0.4 s and 1.5 s lie on either side of the hold-off. A late kill turns the
  // parts back on after they went off; an early one keeps the hold-off from turning them off at
  // all. Without a kill they stay off.
  for (const Case& c : {Case{"never killed", -1, false}, Case{"killed after the hold-off", 1.5f, true},
                        Case{"killed before the hold-off", 0.4f, true}}) {
    SCOPED_TRACE(c.name);
    ScriptScene s;
    Enemy& e = s.MakeEnemy("Ghost", {0, 0, 0});
    auto& hold = e.gameObject().AddComponent<DoNotUseRagdollCollider>();
    hold.ragdollParts.emplace_back(*e.ragdollParts[0]);
    s.scene.Frame();
    EXPECT_TRUE(e.ragdollParts[0]->enabled());
    for (float t = 0; t < 2; t += 0.02f) {
      // Picks the single frame whose 0.02 s span holds the kill time, so OnKill is called once.
      // The windows meet without overlapping, because each one ends where the next begins.
      if (c.killAt >= 0 && t <= c.killAt && c.killAt < t + 0.02f) hold.OnKill();
      s.scene.Frame();
    }
    EXPECT_EQ(e.ragdollParts[0]->enabled(), c.onAfterwards);
  }
}

TEST(RespawnTest, OnlyTheNewestCopysTouchByTheHandBringsANewOneAfterTheDelay) {
  ScriptScene s;
  engine::GameObject& crate = s.scene.CreateGameObject("Crate");
  crate.AddComponent<engine::BoxCollider>();
  crate.AddComponent<engine::Rigidbody>();
  // The crate is only a pattern for the copies; switched off, it neither falls nor gets in their
  // way.
  crate.SetActive(false);
  engine::GameObject& spot = s.scene.CreateGameObject("Spot");
  auto& spawner = spot.AddComponent<dv_13>();
  spawner.template_ = engine::Ref<engine::GameObject>(crate);
  s.scene.Frame();
  ASSERT_EQ(spawner.spawned, 1) << "the first copy stands at once";
  // Copies are children of the spot in the order they were made, so 0 is the oldest and the
  // highest index the newest. The crate is given no RigidbodyEvent here: a copy has one from being
  // spawned, and that is where its touches are heard.
  auto touch = [&](int child) {
    engine::GameObject& copy = spot.transform().GetChild(child)->gameObject();
    copy.GetComponent<RigidbodyEvent>()->onCollisionEnter(TouchBy(s.Fist()));
  };
  touch(0);
  // A second touch while the respawn is already pending must not start another.
  touch(0);
  s.RunSeconds(dv_13::kRespawnSeconds - 0.1);
  EXPECT_EQ(spawner.spawned, 1) << "not before the delay";
  // The two waits come to 0.1 s past the delay, so the new copy appears between the two checks.
  s.RunSeconds(0.2);
  EXPECT_EQ(spawner.spawned, 2) << "one copy however many touches";
  touch(0);  // the old copy, knocked about
  s.RunSeconds(2);
  EXPECT_EQ(spawner.spawned, 2);
  touch(1);
  s.RunSeconds(2);
  EXPECT_EQ(spawner.spawned, 3);
}

TEST(PulleyControllerTest, AFixtureLevelTurnsItsWheelAndDropsTheWeightOnTheGuardPastABrokenPulley) {
  ScriptScene s;
  // The weight has to fall in this test, so gravity is set here explicitly.
  s.world.setGravity({0, -9.81f, 0});
  testing_support::AssetDir assets;
  // The weight starts kinematic and without gravity, so it hangs until the pulley frees it,
  // straight above the guard. Broken has an anchor but no _rigidbody, and its wheel is there to
  // show that such a pulley does not turn.
  assets.Write("Levels/pulley.prefab", R"({
    "name": "Yard",
    "children": [
      {"name": "Guard", "id": 1, "layer": 10, "components": [
        {"type": "Enemy", "fields": {"collider": {"id": 1}, "rigidBody": {"id": 1}, "deadPower": 1000, "gravity": 0}},
        {"type": "Rigidbody", "fields": {"isKinematic": true}},
        {"type": "BoxCollider", "fields": {"center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]}}]},
      {"name": "Pulley", "transform": {"position": [0, 4, 0]}, "components": [
        {"type": "PulleyController", "fields": {"rotationAnchor": {"id": 2}, "_rigidbody": {"id": 3},
                                                "_fakePhysicalCollider": {"id": 4}}}],
       "children": [
        {"name": "Wheel", "id": 2},
        {"name": "Weight", "id": 3, "transform": {"position": [0, -1, 0]}, "components": [
          {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
          {"type": "dv_11"}]},
        {"name": "Dust", "id": 4, "active": false}]},
      {"name": "Broken", "components": [{"type": "PulleyController", "fields": {"rotationAnchor": {"id": 5}}}],
       "children": [{"name": "Spokes", "id": 5}]}
    ]})");
  engine::Resources& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  // The list must match exactly, so this also shows that the check finds nothing wrong with the
  // complete pulley.
  EXPECT_EQ(resources.ValidateAll(),
            std::vector<std::string>{"Levels/pulley.prefab: Yard/Broken: PulleyController._rigidbody: is not set"});
  engine::testing::LogRecorder log;
  engine::GameObject* yard = resources.InstantiatePrefab("Levels/pulley", s.scene);
  ASSERT_NE(yard, nullptr);
  s.scene.Frame();
  engine::Transform& wheel = *yard->transform().Find("Pulley/Wheel");
  // Taken after the first frame, so the turn measured below covers exactly the 30 frames that
  // follow.
  const engine::Quaternion start = wheel.localRotation();
  s.scene.RunFrames(30);  // one physics step a frame
  // 30 steps give 30 degrees about the wheel's own z axis, 1 degree a step.
  EXPECT_NEAR(engine::Quat::Angle(wheel.localRotation(), start * engine::Quat::Euler({0, 0, 30})), 0, 0.1f);
  EXPECT_EQ(yard->transform().Find("Broken/Spokes")->localRotation(), engine::Quaternion(1, 0, 0, 0));
  // The missing body is reported once, although more than 30 frames have run by now.
  EXPECT_EQ(log.count(engine::LogType::Error), 1);

  auto* pulley = yard->transform().Find("Pulley")->gameObject().GetComponent<PulleyController>();
  const Enemy* guard = yard->transform().Find("Guard")->gameObject().GetComponent<Enemy>();
  s.RunSeconds(0.5);
  EXPECT_FALSE(guard->killed) << "the weight hangs until the pulley lets go";
  pulley->OnGimmick();
  EXPECT_TRUE(yard->transform().Find("Pulley/Dust")->gameObject().activeSelf());
  // The weight hangs at y 3 and the guard's box reaches up to y 1.8. Even a free fall of the full
  // 3 units takes about 0.78 s, so 1.5 s is plenty.
  s.RunSeconds(1.5);
  EXPECT_TRUE(guard->killed) << "the dropped weight kills the guard it lands on";
}

TEST(ClockTest, OnlyAHitFasterThanItsDeadPowerFromOffThePlayerLayerStopsTheTicking) {
  struct Case {
    const char* name;
    float speed;
    int layer;
    bool ticking;
  };
  // deadPower is 3. A speed of 2 is below it, 9 is above it but comes from the player's layer, and
  // 6 from another layer stops the clock. Speed and layer are thus each shown to be able to save
  // it.
  for (const Case& c : {Case{"a soft knock", 2, 0, true}, Case{"the fist, however fast", 9, Enemy::kPlayerLayer, true},
                        Case{"a body thrown at it", 6, Enemy::kDeadPartLayer, false}}) {
    SCOPED_TRACE(c.name);
    ScriptScene s;
    // The null backend lets a source play and stop without a sound device.
    s.scene.AddSystem<engine::AudioSystem>(s.scene, std::make_unique<engine::NullAudioBackend>());
    engine::GameObject& face = s.scene.CreateGameObject("Clock");
    auto& tick = face.AddComponent<engine::AudioSource>();
    tick.clip = std::make_shared<engine::AudioClip>("tick", 1, 1000, std::vector<float>(1000, 0.5f));
    // A looping clip does not run out, so isPlaying can turn false only because the clock stopped
    // it.
    tick.loop = true;
    auto& clock = face.AddComponent<Clock>();
    clock.deadPower = 3;
    s.scene.Frame();
    tick.Play();
    engine::Collider& thrown = s.Thing("Thrown");
    thrown.gameObject().setLayer(c.layer);
    engine::Collision hit = TouchBy(thrown);
    // The blow comes along -z, so the speed has to be taken as a length; comparing the signed z
    // with deadPower would miss it.
    hit.relativeVelocity = {0, 0, -c.speed};
    static_cast<engine::CollisionListener&>(clock).OnCollisionEnter(hit);
    s.scene.Frame();
    EXPECT_EQ(tick.isPlaying(), c.ticking);
  }
}

TEST(PortalATest, ABodyComesOutOfTheExitAlongItsForwardAxisAtTheSpeedItCameIn) {
  ScriptScene s;
  engine::GameObject& exit = s.scene.CreateGameObject("Exit");
  // Turning by 90 degrees about x takes forward from +z to -y. The exit's direction then differs
  // from the way the ball came in, and a kept direction would show.
  exit.transform().SetPositionAndRotation({5, 4, 0}, engine::Quat::Euler({90, 0, 0}));  // forward is down
  engine::GameObject& entry = s.scene.CreateGameObject("Warp");
  entry.AddComponent<engine::BoxCollider>().setIsTrigger(true);
  auto& warp = entry.AddComponent<TriggerProbe<PortalA>>();
  warp.exitPortal = engine::Ref<engine::GameObject>(exit);
  engine::GameObject& ball = s.scene.CreateGameObject("Ball");
  ball.transform().setPosition({0, 0, -3});
  engine::Collider& ballCollider = ball.AddComponent<engine::SphereCollider>();
  auto& body = ball.AddComponent<engine::Rigidbody>();
  s.scene.Frame();
  // Set after the frame, and no further frame runs, so the speed that enters the warp is exactly
  // 6.
  body.setVelocity({0, 0, 6});

  // The wall has no Rigidbody, so there is nothing to carry through.
  warp.OnTriggerEnter(&s.Thing("Wall"));
  kit_test::ExpectVectorNear(body.position(), {0, 0, -3}, 1e-4f);  // only bodies go through
  warp.OnTriggerEnter(&ballCollider);
  kit_test::ExpectVectorNear(ball.transform().position(), {5, 4, 0}, 1e-4f);
  // The length of 6 is kept and the direction replaced: (0, 0, 6) comes out as (0, -6, 0).
  kit_test::ExpectVectorNear(body.velocity(), {0, -6, 0}, 1e-3f);
}

TEST(RubberCupTest, UnderAPlayerTheCupRidesOnTheFistAndAGrabAfterItSticksPutsTheNextThere) {
  ScriptScene s;
  engine::GameObject& templ = s.scene.CreateGameObject("CupTemplate");
  templ.AddComponent<engine::SphereCollider>().setIsTrigger(true);
  templ.AddComponent<dv_6_RubberCup>();
  templ.SetActive(false);
  engine::GameObject& playerObject = s.scene.CreateGameObject("Player");
  auto& player = playerObject.AddComponent<Player>();
  engine::GameObject& handObject = s.scene.CreateGameObject("HandPunch", &playerObject.transform());
  auto& hand = handObject.AddComponent<Hand>();
  engine::GameObject& fist = s.scene.CreateGameObject("Fist", &handObject.transform());
  auto& fistBody = fist.AddComponent<engine::Rigidbody>();
  fistBody.setIsKinematic(true);
  // The hand's body and the player's hand are wired by code, before the first frame, because the
  // manager needs both to find the fist for its first cup.
  hand.rigidbody = engine::Ref<engine::Rigidbody>(fistBody);
  player.hand = engine::Ref<Hand>(hand);
  // Placed under the player, unlike the manager of the earlier test, and that is what moves the
  // cup from the manager's object to the fist.
  auto& manager = s.scene.CreateGameObject("CupManager", &playerObject.transform()).AddComponent<dv_6_RubberCupManager>();
  manager.cup = engine::Ref<engine::GameObject>(templ);
  s.scene.Frame();
  dv_6_RubberCup* first = manager.item.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform().parent(), &fist.transform());

  // Raised through the hand's event and not by calling OnGrab, so this also shows that the manager
  // listens to the hand of its player.
  hand.onGrab.Invoke();
  EXPECT_EQ(manager.made, 1) << "the held cup stays";
  // A wall takes the cup at once, which empties the manager's item, so the next grab can make the
  // second cup without a frame in between.
  static_cast<engine::TriggerListener*>(first)->OnTriggerEnter(&s.Thing("Wall"));
  hand.onGrab.Invoke();
  ASSERT_EQ(manager.made, 2);
  EXPECT_NE(manager.item.get(), first);
  EXPECT_EQ(manager.item->transform().parent(), &fist.transform());
}
