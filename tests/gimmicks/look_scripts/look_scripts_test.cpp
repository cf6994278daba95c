// The look, animation and display scripts: the fading enemy's ratio and glances, random dances
// that never repeat a move, the counter that counts up in whole numbers, and heads that follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/register.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/register.h"
#include "gimmicks/look_scripts/look_scripts.h"
#include "gimmicks/look_scripts/register_look_scripts.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/log_recorder.h"

namespace {

// Registers the engine, game and look-script types before any component is added, and gives every
// test its own scene. A test builds its objects here, wires the scripts by hand through their Ref
// fields and then moves time on with Frame, RunFrames or RunSeconds. Results are read straight
// from the materials, enemies, texts and transforms the scripts write to. Fields the scripts read
// at their start have to be set before the first frame, and a LogRecorder has to exist before the
// call or frame whose message it should catch.
struct LookScene : kit_test::KitScene {
  LookScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterLookScriptsTypes();
  }
  // The position is set after the parent is attached, so attaching cannot shift it. Every parent
  // passed in this file stands at the origin, so the position and the offset from the parent are
  // the same numbers.
  engine::GameObject& Make(const char* name, engine::Vector3 at = {0, 0, 0}, engine::Transform* parent = nullptr) {
    engine::GameObject& o = scene.CreateGameObject(name, parent);
    o.transform().setPosition(at);
    return o;
  }
};

// An enemy whose first renderer is a box with a lit material of its own kind.
struct Ghost {
  engine::GameObject& root;
  Enemy& enemy;
  engine::Renderer& body;
  // The material as it was before any frame ran, kept to compare with the one the controller puts
  // in its place. Its initializer reads body, so it has to stay declared below it.
  std::shared_ptr<engine::Material> shared;
  Quen016Controller& controller;
  // The members are built in the order they are declared: the root before the Enemy added to it,
  // the box before its material is read.
  explicit Ghost(LookScene& s)
      : root(s.Make("Ghost")),
        enemy(root.AddComponent<Enemy>()),
        body(*engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box, engine::CreateLitMaterial(engine::Color::white()))
                  .GetComponent<engine::Renderer>()),
        shared(body.sharedMaterial()),
        controller(s.Make("Controller").AddComponent<Quen016Controller>()) {
    // The box is created as an object of its own, so it must be hung under the enemy before the
    // first frame, when the controller looks for a renderer there.
    body.transform().SetParent(&root.transform(), false);
    controller._enemy = engine::Ref<engine::Object>(enemy);
  }
  // Reads through the controller's material, which is null until a frame has run, so call it only
  // after the first Frame.
  float Ratio() const { return controller._material->GetFloat(Quen016Controller::RATIO); }
};

}  // namespace

TEST(Quen016ControllerTest, TheRatioRunsFromJustUnderOneAndAHalfToMinusTwoOnItsOwnCopyThenStops) {
  LookScene s;
  Ghost g(s);
  // The first frame both makes the material copy and takes the first step of the ratio.
  s.scene.Frame();
  ASSERT_NE(g.controller._material, nullptr);
  EXPECT_NE(g.controller._material, g.shared) << "the renderer's own copy, not the shared material";
  EXPECT_EQ(g.body.sharedMaterial(), g.controller._material);
  // The ratio must not leak into the shared material, or everything else drawn with it would fade
  // too.
  EXPECT_FALSE(g.shared->HasProperty(Quen016Controller::RATIO));
  EXPECT_LT(g.Ratio(), 1.5f);
  // The ratio falls by 3.5 in 10 s, so one frame of 0.02 s takes off 0.007 and leaves 1.493.
  EXPECT_NEAR(g.Ratio(), 1.5f - 3.5f * 0.02f / 10, 1e-4f);

  // Halfway through the ratio is halfway down its 3.5.
  s.RunSeconds(5 - 0.02);
  // One frame had already run, so 4.98 s more makes 5 s, and 1.5 - 1.75 = -0.25. The tolerance is
  // a little over one frame's step of 0.007.
  EXPECT_NEAR(g.Ratio(), -0.25f, 0.01f);
  // This brings the time to 10.04 s, two frames past the end, where the ratio must rest at exactly
  // -2.
  s.RunSeconds(5.04);
  EXPECT_FLOAT_EQ(g.Ratio(), -2);
  // From then on the material is left to the level.
  g.controller._material->SetFloat(Quen016Controller::RATIO, 7);
  // The 7 lies outside the range from 1.5 to -2, so a controller that still wrote its ratio would
  // replace it.
  s.RunSeconds(3);
  EXPECT_FLOAT_EQ(g.Ratio(), 7);
}

TEST(Quen016ControllerTest, TheEnemyLooksAtTheCameraOneSecondInTwo) {
  LookScene s;
  Ghost g(s);
  // Starts out false, so the first sample's true can only come from the controller.
  g.enemy.look = false;
  struct Sample {
    double at;
    bool look;
  };
  // The enemy looks during even seconds and not during odd ones: 6.5 s is in second 6, so true,
  // and 7.5 s is in second 7, so false. Each sample keeps at least 0.1 s from a switch, so a frame
  // of rounding does not matter. The last one, at 12.5 s, shows that the glances go on after the
  // ratio has stopped at 10 s.
  const Sample samples[] = {{0.1, true}, {0.9, true}, {1.2, false}, {1.9, false}, {2.2, true},
                            {2.9, true}, {3.2, false}, {6.5, true}, {7.5, false}, {12.5, true}};
  int lookingFrames = 0, frames = 0;
  for (const Sample& sample : samples) {
    // The samples must be in rising order, as time only runs forward. The small margin keeps a sum
    // of 0.02 s steps that ends a hair under the sample time from costing one more frame.
    while (s.Now() < sample.at - 1e-6) {
      s.scene.Frame();
      ++frames;
      lookingFrames += g.enemy.look ? 1 : 0;
    }
    EXPECT_EQ(g.enemy.look, sample.look) << "at " << sample.at << " s";
  }
  // By 12.5 s the enemy has looked for six whole seconds and a half one, 6.5 / 12.5 = 0.52, which
  // is within 0.03 of one half.
  EXPECT_NEAR(static_cast<double>(lookingFrames) / frames, 0.5, 0.03);
}

TEST(Quen016ControllerTest, AnEnemyReferenceThatIsNoEnemyIsReportedAndNothingIsWritten) {
  LookScene s;
  engine::testing::LogRecorder log;
  engine::GameObject& box = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box);
  auto& q = s.Make("Controller").AddComponent<Quen016Controller>();
  // The field takes a reference to any object, so a wrong one is found only when the scene runs.
  // The box does have a renderer; what it lacks is the Enemy.
  q._enemy = engine::Ref<engine::Object>(box);
  s.RunSeconds(1);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Quen016Controller._enemy: points at"));
  EXPECT_EQ(q._material, nullptr);
}

TEST(RandomAnimationTest, NoPickRepeatsTheOneBeforeAndTheRoundsEndAfterTen) {
  struct Case {
    std::vector<std::string> animations;
    const char* startsWith;
  };
  // In the first case the starting animation is not in the list, so the first pick is free, and
  // with two entries the picks must then alternate. In the others the starting animation is at
  // index 0 and index 1, which the first pick has to avoid.
  const Case cases[] = {{{"Dance", "Wave"}, "Walk"},
                        {{"Dance", "Wave", "Cheer", "Fight"}, "Dance"},
                        {{"Idle", "Walk", "Wave"}, "Walk"}};
  for (const Case& c : cases) {
    // The list sizes 2, 4 and 3 differ, so the size alone tells which case failed.
    SCOPED_TRACE(c.animations.size());
    LookScene s;
    engine::GameObject& dancer = s.Make("Dancer");
    dancer.AddComponent<Enemy>().animationName = c.startsWith;
    auto& r = dancer.AddComponent<RandomAnimation>();
    r._animations = c.animations;
    r._delay = 1;
    s.RunSeconds(0.98);
    EXPECT_TRUE(r.picks().empty()) << "waits its delay";
    // 0.98 s falls short of the 1 s delay and 1.02 s is just past it, so exactly one pick has been
    // made.
    s.RunSeconds(0.04);
    ASSERT_EQ(r.picks().size(), 1u);
    // The animation it starts with counts as the one before.
    for (std::size_t i = 0; i < c.animations.size(); ++i) {
      if (c.animations[i] == c.startsWith) {
        EXPECT_NE(r.picks()[0], static_cast<int>(i));
      }
    }

    s.RunSeconds(100);
    const std::vector<int>& picks = r.picks();
    // Ten rounds of 5 to 7 slow and 10 to 14 quick changes.
    EXPECT_GE(picks.size(), 150u);
    // The bounds come from the round sizes: 10 * (5 + 10) = 150 and 10 * (7 + 14) = 210.
    EXPECT_LE(picks.size(), 210u);
    for (std::size_t i = 1; i < picks.size(); ++i) {
      ASSERT_NE(picks[i], picks[i - 1]) << "pick " << i;
      ASSERT_GE(picks[i], 0);
      ASSERT_LT(picks[i], static_cast<int>(c.animations.size()));
    }
    const std::size_t done = picks.size();
    // Another 20 s without a pick shows that the rounds are over and not merely between two slow
    // changes.
    s.RunSeconds(20);
    EXPECT_EQ(r.picks().size(), done);
  }
}

TEST(RandomAnimationTest, WarnsWithoutAnEnemyAndStopsWhenItsEnemyIsKilled) {
  LookScene s;
  engine::testing::LogRecorder log;
  // This object has no Enemy beside its script, so it should warn and never pick.
  auto& lonely = s.Make("Lonely").AddComponent<RandomAnimation>();
  lonely._animations = {"Dance", "Wave"};
  engine::GameObject& dancer = s.Make("Dancer");
  Enemy& enemy = dancer.AddComponent<Enemy>();
  auto& r = dancer.AddComponent<RandomAnimation>();
  r._animations = {"Dance", "Wave"};
  r._delay = 0;
  s.RunSeconds(2);
  EXPECT_TRUE(log.contains(engine::LogType::Warning, RandomAnimation::kNoEnemy));
  EXPECT_TRUE(lonely.picks().empty());
  // Without picks before the kill, an unchanged count after it would prove nothing.
  ASSERT_FALSE(r.picks().empty());
  enemy.killed = true;
  const std::size_t atDeath = r.picks().size();
  s.RunSeconds(10);
  EXPECT_EQ(r.picks().size(), atDeath);
}

TEST(TextAndScaleTweenerTest, CountsUpInWholeNumbersAndQuickAdditionsAddUp) {
  LookScene s;
  engine::Text& text = s.Make("Counter").AddComponent<engine::Text>();
  // The count starts from 20, so the totals below are 20 + 5 = 25 and then 25 + 3 + 3 = 31.
  text.setText("20");
  auto& counter = s.Make("Tweener").AddComponent<TextAndScaleTweener>();
  counter._LvText = engine::Ref<engine::Object>(text);
  s.scene.Frame();

  counter.AddNumber(5);
  std::vector<int> shown;
  // Sixty frames of 0.02 s are 1.2 s, long enough for the count to finish.
  for (int i = 0; i < 60; ++i) {
    s.scene.Frame();
    char* end = nullptr;
    const long v = std::strtol(text.text().c_str(), &end, 10);
    // A fraction such as "22.5" would stop strtol at the point, so the end would not be reached.
    // An empty text does reach its end at once, which is why it is checked separately.
    ASSERT_TRUE(end && *end == '\0' && !text.text().empty()) << "'" << text.text() << "' is no whole number";
    shown.push_back(static_cast<int>(v));
  }
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
  // The first frame must not show the total yet, or the number would be jumping instead of
  // counting.
  EXPECT_LT(shown.front(), 25);
  EXPECT_EQ(text.text(), "25");
  EXPECT_EQ(counter._number, 25);

  // A second kill before the count has finished: both count.
  counter.AddNumber(3);
  // Ten frames are 0.2 s, so the second addition lands while the first is still counting. If it
  // counted on from the number shown at that moment, the total would fall short of 31.
  s.scene.RunFrames(10);
  counter.AddNumber(3);
  s.RunSeconds(1.2);
  EXPECT_EQ(text.text(), "31");
  EXPECT_EQ(counter._number, 31);
}

TEST(TextAndScaleTweenerTest, GrowsToTheGivenScaleOrAFifthMoreAndDoesNothingWithoutItsTargets) {
  struct Case {
    float start, s, expected;
  };
  // The expected scale is the larger of the given scale and 1.2 times the start. From 2, a given
  // 2.2 loses to 2.4, while 2.5 wins.
  const Case cases[] = {{1, 3, 3}, {1, 1, 1.2f}, {2, 2.2f, 2.4f}, {2, 2.5f, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    LookScene s;
    engine::GameObject& trophy = s.Make("Trophy");
    trophy.transform().setLocalScale(engine::Vector3(c.start));
    auto& tweener = s.Make("Tweener").AddComponent<TextAndScaleTweener>();
    tweener._scaleTarget = engine::Ref<engine::GameObject>(trophy);
    s.scene.Frame();
    tweener.AddScale(c.s);
    s.RunSeconds(1.1);
    kit_test::ExpectVectorNear(trophy.transform().localScale(), engine::Vector3(c.expected), 1e-4f);
  }
  LookScene s;
  engine::testing::LogRecorder log;
  auto& bare = s.Make("Bare").AddComponent<TextAndScaleTweener>();
  s.scene.Frame();
  bare.AddNumber(4);
  bare.AddScale(2);
  s.RunSeconds(1.1);
  // Had the addition been counted without a text, the number would have become 24.
  EXPECT_EQ(bare._number, 20);
  // Unset targets are allowed here, so neither call may log a problem.
  EXPECT_EQ(log.problems(), 0);
}

TEST(HeadFollowerTest, TheHeadBoneTakesTheTargetsPoseUntilItsEnemyIsKilled) {
  LookScene s;
  engine::GameObject& figure = s.Make("Figure");
  Enemy& enemy = figure.AddComponent<Enemy>();
  // The follower is a separate object and is given only the animator, so it has to reach the Enemy
  // from the model upwards.
  engine::GameObject& model = s.Make("Model", {0, 0, 0}, &figure.transform());
  engine::GameObject& head = s.Make("Head", {0, 1.7f, 0}, &model.transform());
  auto& animator = model.AddComponent<engine::Animator>();
  animator.humanBones.push_back({engine::HumanBodyBones::Head, "Head"});
  // Comes after the bone entry and the head object, so that the animator can match the name "Head"
  // to the transform.
  animator.Rebind();
  engine::GameObject& balloon = s.Make("Balloon", {1, 3, 2});
  balloon.transform().setRotation(engine::Quat::Euler(0, 90, 0));
  auto& follower = s.Make("Follower").AddComponent<HeadFollower>();
  follower.headTarget = engine::Ref<engine::GameObject>(balloon);
  follower.humanoidAnimator = engine::Ref<engine::Object>(animator);

  s.scene.Frame();
  EXPECT_EQ(follower.headBone.get(), &head.transform());
  // The head started at a height of 1.7, so this also shows that it takes the target's position
  // itself and keeps no offset.
  kit_test::ExpectVectorNear(head.transform().position(), {1, 3, 2}, 1e-5f);
  // The rotations are compared by the angle between them, since a quaternion and its negative are
  // the same rotation.
  EXPECT_NEAR(engine::Quat::Angle(head.transform().rotation(), engine::Quat::Euler(0, 90, 0)), 0, 1e-2f);
  balloon.transform().setPosition({-1, 2, 0});
  s.scene.Frame();
  kit_test::ExpectVectorNear(head.transform().position(), {-1, 2, 0}, 1e-5f);

  enemy.killed = true;
  balloon.transform().setPosition({5, 5, 5});
  s.scene.Frame();
  // The balloon moved after the kill, so the head must still be where the last living frame put
  // it.
  kit_test::ExpectVectorNear(head.transform().position(), {-1, 2, 0}, 1e-5f);
}

TEST(HeadFollowerTest, AnAnimatorWithoutAHeadBoneIsReported) {
  LookScene s;
  engine::testing::LogRecorder log;
  engine::GameObject& model = s.Make("Model");
  model.AddComponent<engine::Animator>();
  auto& follower = s.Make("Follower").AddComponent<HeadFollower>();
  follower.headTarget = engine::Ref<engine::GameObject>(s.Make("Target", {0, 4, 0}));
  // Here the reference is to the model's game object, while the test above passes the Animator
  // itself; the field has to accept both.
  follower.humanoidAnimator = engine::Ref<engine::Object>(model);
  s.scene.RunFrames(3);
  EXPECT_TRUE(log.contains(engine::LogType::Error, HeadFollower::kNoHeadBone));
  EXPECT_FALSE(follower.headBone);
}

TEST(FollowAndFaceTest, FollowersKeepTheirOffsetAndWatchersFaceTheirTargetAsItMoves) {
  LookScene s;
  engine::GameObject& truck = s.Make("Truck", {0, 0, 10});
  engine::GameObject& camera = s.Make("Camera", {0, 4, 2});
  camera.AddComponent<CameraFollow>().target = engine::Ref<engine::GameObject>(truck);
  engine::GameObject& watcher = s.Make("Watcher", {6, 1, 10});
  watcher.AddComponent<CameraLookAt>().target = engine::Ref<engine::GameObject>(truck);
  engine::GameObject& owl = s.Make("Owl");
  engine::GameObject& owlHead = s.Make("OwlHead", {-4, 2, 10}, &owl.transform());
  auto& look = owl.AddComponent<bs_62_lookat>();
  look.head = engine::Ref<engine::GameObject>(owlHead);
  look.lookPoint = engine::Ref<engine::GameObject>(truck);

  // The first stop is where the truck already stands, so the first frame must leave the camera in
  // place.
  const engine::Vector3 route[] = {{0, 0, 10}, {3, 0, 14}, {-2, 1, 20}};
  for (const engine::Vector3& at : route) {
    truck.transform().setPosition(at);
    s.scene.Frame();
    // The offset is the camera's starting point minus the truck's: (0, 4, 2) - (0, 0, 10) = (0, 4,
    // -8). One frame has to be enough, with no lag behind the truck.
    kit_test::ExpectVectorNear(camera.transform().position(), at + engine::Vector3{0, 4, -8}, 1e-5f);
    // The watcher turns itself, while the owl's script sits on the body and turns the separate
    // head it was given.
    for (engine::GameObject* o : {&watcher, &owlHead}) {
      const engine::Vector3 want = engine::Vec3::Normalized(at - o->transform().position());
      kit_test::ExpectVectorNear(o->transform().forward(), want, 1e-4f);
    }
  }
}

TEST(AnimatorSettersTest, ARandomSpeedWithinItsRangeOutlastsTheEnemysAnimationChanges) {
  LookScene s;
  engine::GameObject& dancer = s.Make("Dancer");
  Enemy& enemy = dancer.AddComponent<Enemy>();
  engine::GameObject& model = s.Make("Model", {0, 0, 0}, &dancer.transform());
  auto& animator = model.AddComponent<engine::Animator>();
  enemy.animator = engine::Ref<engine::Animator>(animator);
  auto& setter = model.AddComponent<AnimatorSpeedSetter>();
  setter._minSpeed = 0.6f;
  setter._maxSpeed = 1.8f;
  s.scene.Frame();
  EXPECT_GE(animator.speed(), 0.6f);
  EXPECT_LE(animator.speed(), 1.8f);
  // A speed of 1 lies inside the range, so the two checks above would also pass for an animator
  // that was never touched.
  EXPECT_NE(animator.speed(), 1.0f);
  // The enemy has to hold the same speed, or its next animation change would put its own back on
  // the animator.
  EXPECT_FLOAT_EQ(enemy.animatorSpeed, animator.speed()) << "kept through ChangeAnimation";
}

TEST(AnimatorSettersTest, PlayStartsItsStateAfterItsDelayAndABadStateNameIsReported) {
  LookScene s;
  engine::testing::LogRecorder log;
  engine::GameObject& sign = s.Make("Sign");
  auto& animator = sign.AddComponent<engine::Animator>();
  // The first state is the one the animator rests in, so "Still" is expected until Play takes
  // effect. The states need no clips, because only their names are read.
  animator.controller = engine::AnimatorController::Simple({{"Still", nullptr}, {"Swing", nullptr}});
  animator.setRuntimeAnimatorController(animator.controller);
  auto& play = s.Make("Player").AddComponent<PlayAnimatorState>();
  play._animator = engine::Ref<engine::Object>(sign);
  play._stateName = "Swing";
  play._delay = 0.5f;
  s.scene.Frame();
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Still");
  play.Play();
  s.RunSeconds(0.46);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Still");
  // The total is now 0.46 + 0.06 = 0.52 s, just past the delay of 0.5 s.
  s.RunSeconds(0.06);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Swing");

  auto& unnamed = s.Make("Unnamed").AddComponent<PlayAnimatorState>();
  unnamed._animator = engine::Ref<engine::Object>(sign);
  // No frame runs after this, so the report has to come from the call itself.
  unnamed.Play();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "PlayAnimatorState._stateName: is empty"));
}
