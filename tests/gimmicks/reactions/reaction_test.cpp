/*
 * Sets off reactions by hand and steps a fixed clock of 0.02 s a frame to see when and how their
 * effects arrive. A call to Reaction marks the object as executed and leaves its completion to the
 * scene's schedule; after the duration the effect is applied, and a prop goes on to set off its
 * cascades. References, durations and targets therefore have to be filled in before the call. The
 * later tests cover what feeds or surrounds this path: counters, groups, constraint unlockers and
 * the reaction that moves, animates or kills an enemy.
 */
#include "gimmicks/reactions/reaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/register.h"
#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "gimmicks/reactions/chain.h"
#include "gimmicks/reactions/schedule.h"
#include "reaction_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using reactions_test::ExpectVectorNear;
using reactions_test::ReactionScene;
namespace rv = ruvemoto;

// Writes down the order in which reactions are set off.
class RecordingReaction : public rv::ReactionObject {
 public:
  // Borrowed from the test, not owned. It must be set before the first Reaction call, which uses
  // it without a null check.
  std::vector<std::string>* log = nullptr;
  // The name is written before the base class decides whether to do anything, so repeated calls
  // that have no effect are recorded too.
  void Reaction() override {
    log->push_back(gameObject().name());
    ReactionObject::Reaction();
  }
};

}  // namespace

// One body of checks serves five kinds of reaction, so the timing rule is shown to come with the
// reaction itself and not with a particular effect.
TEST(ReactionTest, EachReactionCompletesOnceADurationAfterItsFirstCall) {
  struct Case {
    const char* name;
    // Builds the reaction on a fresh object and returns it with a probe of its completed effect.
    std::function<rv::ReactionObject&(ReactionScene&, std::function<bool()>&)> make;
  } cases[] = {
      {"active",
       [](ReactionScene& s, std::function<bool()>& done) -> rv::ReactionObject& {
         auto& r = s.scene.CreateGameObject("Sign").AddComponent<rv::ReactionActive>();
         done = [&r] { return !r.gameObject().activeSelf(); };
         return r;
       }},
      {"animator",
       [](ReactionScene& s, std::function<bool()>& done) -> rv::ReactionObject& {
         engine::GameObject& go = s.scene.CreateGameObject("Dancer");
         auto& animator = go.AddComponent<engine::Animator>();
         auto& r = go.AddComponent<rv::ReactionAnimator>();
         r.stopAnimator = true;
         done = [&animator] { return animator.speed() == 0; };
         return r;
       }},
      {"constraints",
       [](ReactionScene& s, std::function<bool()>& done) -> rv::ReactionObject& {
         engine::GameObject& go = s.scene.CreateGameObject("Platform");
         auto& body = go.AddComponent<engine::Rigidbody>();
         // The body starts fully frozen, so any other value of its constraints means that the
         // reaction has completed.
         body.setConstraints(engine::RigidbodyConstraints::FreezeAll);
         auto& r = go.AddComponent<rv::ReactionConstraintsUnlocker>();
         r.y = true;
         done = [&body] { return body.constraints() != engine::RigidbodyConstraints::FreezeAll; };
         return r;
       }},
      {"materials",
       [](ReactionScene& s, std::function<bool()>& done) -> rv::ReactionObject& {
         engine::GameObject& go = s.scene.CreateGameObject("Lamp");
         auto& renderer = go.AddComponent<engine::MeshRenderer>();
         // The renderer starts with one material and ends with two, so the reaction has to replace
         // the whole list and not just the entries that were there.
         renderer.setSharedMaterial(engine::CreateLitMaterial(engine::Color::white()));
         auto& r = go.AddComponent<rv::ReactionMaterials>();
         r.meshRenderer = engine::Ref<engine::MeshRenderer>(renderer);
         r.materials = {engine::CreateLitMaterial(engine::Color::red()), engine::CreateLitMaterial(engine::Color::green())};
         done = [&renderer, &r] { return renderer.sharedMaterials() == r.materials; };
         return r;
       }},
      {"explode",
       [](ReactionScene& s, std::function<bool()>& done) -> rv::ReactionObject& {
         // This one is built as a box with a mesh and material, unlike the bare objects above; its
         // completion shows in the object being switched off.
         engine::GameObject& go =
             engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box, engine::CreateLitMaterial(engine::Color::white()));
         auto& r = go.AddComponent<rv::ReactionExplode>();
         done = [&go] { return !go.activeSelf(); };
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReactionScene s;
    std::function<bool()> done;
    rv::ReactionObject& r = c.make(s, done);
    // A duration of 0.1 s is five frames.
    r.duration = 0.1f;
    // This frame puts the clock at 0.02 s, the start time in the expectation below.
    s.scene.Frame();
    r.Reaction();
    // The flag is set by the call itself, not at completion, so it cannot be used to tell whether
    // the effect has happened.
    EXPECT_TRUE(r.isExecuted);
    s.scene.RunFrames(2);
    // The repeat comes 0.04 s after the first call. If it restarted the wait, completion would
    // fall at 0.16 s instead of 0.12 s, outside the tolerance of 0.021 s.
    r.Reaction();  // a second call while the first is pending changes nothing
    s.scene.RunFrames(2);
    EXPECT_FALSE(done()) << "nothing happens before the duration is up";
    const float at = s.RunUntil(done, 50);
    EXPECT_TRUE(done());
    EXPECT_NEAR(at, 0.02f + 0.1f, 0.021f) << "the completion comes one duration after the first call";
    r.Reaction();
    EXPECT_EQ(rv::ReactionSchedule::Of(s.scene).pending(), 0u) << "a reaction that has run schedules nothing again";
  }
}

// The object is switched back on by hand between the calls. A reaction that ran twice would switch
// it off again within the 20 frames.
TEST(ReactionTest, ASecondCallAfterCompletionLeavesTheResultAsItIs) {
  ReactionScene s;
  auto& r = s.scene.CreateGameObject("Door").AddComponent<rv::ReactionActive>();
  r.duration = 0;
  r.Reaction();
  s.scene.RunFrames(2);
  ASSERT_FALSE(r.gameObject().activeSelf());
  r.gameObject().SetActive(true);
  r.Reaction();
  s.scene.RunFrames(20);
  EXPECT_TRUE(r.gameObject().activeSelf());
}

// The props keep their default duration, and the expected starts at 0.3 and 0.6 s follow from it.
// A link starts when the one before it completes, so an error in the timing would add up along the
// chain.
TEST(ReactionPropTest, AChainOfThreeStartsEachLinkOneDurationAfterThePreviousAndLandsOnItsTargets) {
  ReactionScene s;
  std::vector<rv::ReactionProp*> props;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& go = s.scene.CreateGameObject("Prop" + std::to_string(i));
    go.transform().setLocalPosition({2.0f * i, 0, 0});
    auto& p = go.AddComponent<rv::ReactionProp>();
    p.enablePosition = true;
    p.localPosition = {2.0f * i, 3, 0};
    p.enableScale = true;
    p.localScale = {2, 2, 2};
    // The link is made before the new prop joins the list, while back() is still its predecessor.
    // The other way round, a prop would cascade to itself.
    if (i > 0) props.back()->cascades.emplace_back(p);
    props.push_back(&p);
  }
  s.scene.Frame();
  const float start = s.scene.time().time();
  props[0]->Reaction();
  std::vector<float> started(3, -1);
  // Sixty frames are 1.2 s, enough for three links of 0.3 s, so the last prop has also landed
  // before the targets are checked.
  for (int frame = 0; frame < 60; ++frame) {
    s.scene.Frame();
    for (int i = 0; i < 3; ++i)
      if (started[i] < 0 && props[i]->isExecuted) started[i] = s.scene.time().time() - start;
  }
  EXPECT_NEAR(started[1], 0.3f, 0.021f);
  EXPECT_NEAR(started[2], 0.6f, 0.021f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The comparison is exact on purpose: the end values must be the targets themselves, not what
    // the last step of the movement came to.
    EXPECT_EQ(props[i]->transform().localPosition(), Vector3(2.0f * i, 3, 0)) << "exactly on target";
    EXPECT_EQ(props[i]->transform().localScale(), Vector3(2, 2, 2));
  }
}

// The move takes 20 frames and is sampled after 10. The bounds on y are wide because the test asks
// for a position on the way, not for a particular easing.
TEST(ReactionPropTest, MovesAlongTheWayAndTurnsTheShortWay) {
  ReactionScene s;
  engine::GameObject& go = s.scene.CreateGameObject("Gate");
  auto& p = go.AddComponent<rv::ReactionProp>();
  p.duration = 0.4f;
  p.enablePosition = true;
  p.localPosition = {0, 4, 0};
  p.enableRotation = true;
  p.rotationEulerAngles = {0, 340, 0};
  s.scene.Frame();
  p.Reaction();
  s.scene.RunFrames(10);  // half way
  const float y = go.transform().localPosition().y;
  EXPECT_GT(y, 0.5f);
  EXPECT_LT(y, 3.9f);
  const float yaw = engine::Quat::ToEuler(go.transform().localRotation()).y;
  // Starting from 0, the short way runs from 360 down to 340, so the yaw is above 340 in the
  // middle. The long way would pass through smaller angles.
  EXPECT_GT(yaw, 340) << "a turn to 340 degrees goes back 20, not forward 340; at " << yaw;
  s.scene.RunFrames(15);
  EXPECT_NEAR(engine::Quat::ToEuler(go.transform().localRotation()).y, 340, 1e-3f);
}

// A threshold of 0 or below turns the counter off: it does not fire and does not even count.
// Otherwise it fires on the call that reaches the threshold and disables itself.
TEST(ReactionCounterTest, FiresItsReactionsInOrderAtTheThresholdAndNeverBelowOne) {
  struct Case {
    int threshold;
    int firesOnCall;  // 0: never
  } cases[] = {{2, 2}, {1, 1}, {3, 3}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    ReactionScene s;
    std::vector<std::string> log;
    auto& counter = s.scene.CreateGameObject("Counter").AddComponent<rv::ReactionCounter>();
    counter.threshold = c.threshold;
    std::vector<RecordingReaction*> reactions;
    // The names contradict the order in which they are added, so a counter that sorted by name
    // would be found out.
    for (const char* name : {"Second", "First"}) {
      auto& r = s.scene.CreateGameObject(name).AddComponent<RecordingReaction>();
      r.log = &log;
      counter.reactions.emplace_back(r);
      reactions.push_back(&r);
    }
    for (int call = 1; call <= 4; ++call) {
      // The call is made directly, so it still gets through after the counter has disabled itself.
      counter.OnDeath();
      const bool fired = c.firesOnCall > 0 && call >= c.firesOnCall;
      EXPECT_EQ(reactions[0]->isExecuted, fired) << "call " << call;
      EXPECT_EQ(counter.enabled(), !fired);
    }
    EXPECT_EQ(counter.count, c.threshold > 0 ? 4 : 0) << "calls past the threshold count on";
    // With a threshold of 2 the calls 2, 3 and 4 reach both reactions, which makes 2 * (5 - 2) = 6
    // entries.
    const std::size_t fired = c.firesOnCall > 0 ? 2u * (5 - c.firesOnCall) : 0u;
    ASSERT_EQ(log.size(), fired) << "every later call reaches the reactions again, and they do nothing";
    for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], i % 2 == 0 ? "Second" : "First") << "array order";
  }
}

// The three position axes are chosen separately and the frozen rotation stays. With x and z
// chosen, what is left is the rotation plus position y; with none chosen, nothing changes.
TEST(ConstraintsTest, UnlockersClearOnlyTheChosenPositionAxes) {
  using C = engine::RigidbodyConstraints;
  // The flags are compared as integers, so a failure prints the bits that differ.
  auto bits = [](C c) { return static_cast<std::uint32_t>(c); };
  struct Case {
    bool x, y, z;
    C left;
  } cases[] = {
      {false, true, false,
       static_cast<C>(bits(C::FreezeAll) & ~bits(C::FreezePositionY))},
      {true, false, true,
       static_cast<C>(bits(C::FreezeRotation) | bits(C::FreezePositionY))},
      {true, true, true, C::FreezeRotation},
      {false, false, false, C::FreezeAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << c.y << c.z);
    ReactionScene s;
    Enemy& enemy = s.MakeEnemy("Enemy", {0, 0, 0});
    enemy.rigidBody->setConstraints(C::FreezeAll);
    auto& unlocker = s.scene.CreateGameObject("Unlocker").AddComponent<rv::EnemyConstraintsUnlocker>();
    unlocker.enemy = engine::Ref<Enemy>(enemy);
    unlocker.x = c.x, unlocker.y = c.y, unlocker.z = c.z;
    // The enemy unlocker works at once, inside the call. The reaction below goes through the
    // schedule and is given two frames, even with a duration of 0.
    unlocker.UnlockConstraints();
    EXPECT_EQ(bits(enemy.rigidBody->constraints()), bits(c.left)) << "enemy unlocker";

    engine::GameObject& platform = s.scene.CreateGameObject("Platform");
    auto& body = platform.AddComponent<engine::Rigidbody>();
    body.setConstraints(C::FreezeAll);
    auto& reaction = platform.AddComponent<rv::ReactionConstraintsUnlocker>();
    reaction.duration = 0;
    reaction.x = c.x, reaction.y = c.y, reaction.z = c.z;
    reaction.Reaction();
    s.scene.RunFrames(2);
    EXPECT_EQ(bits(body.constraints()), bits(c.left)) << "reaction on its own body";
  }
}

TEST(ConstraintsTest, AGroupFreesEveryActiveBodyBelowItThenSetsOffItsReactionsInOrder) {
  ReactionScene s;
  engine::GameObject& group = s.scene.CreateGameObject("Shelf");
  engine::GameObject& active = s.scene.CreateGameObject("Crate", &group.transform());
  engine::GameObject& inactive = s.scene.CreateGameObject("Hidden", &group.transform());
  std::vector<engine::Rigidbody*> bodies;
  for (engine::GameObject* go : {&group, &active, &inactive}) {
    bodies.push_back(&go->AddComponent<engine::Rigidbody>());
    bodies.back()->setConstraints(engine::RigidbodyConstraints::FreezePosition);
  }
  // Switched off after its body is in place, so the group really does have a locked body below it
  // to pass over.
  inactive.SetActive(false);
  auto& g = group.AddComponent<rv::GroupConstraintsObject>();
  std::vector<std::string> log;
  for (const char* name : {"Light", "Bell"}) {
    auto& r = s.scene.CreateGameObject(name).AddComponent<RecordingReaction>();
    r.log = &log;
    g.reactionObjects.emplace_back(r);
  }
  // The empty entry goes between the two reactions: the list is Light, empty, Bell. A loop that
  // stopped at the gap would lose Bell.
  g.reactionObjects.insert(g.reactionObjects.begin() + 1, engine::Ref<rv::ReactionObject>());
  // No frame follows, so the bodies are free and the reactions set off by the time the call
  // returns.
  g.UnlockConstraints();
  EXPECT_EQ(bodies[0]->constraints(), engine::RigidbodyConstraints::None);
  EXPECT_EQ(bodies[1]->constraints(), engine::RigidbodyConstraints::None);
  EXPECT_EQ(bodies[2]->constraints(), engine::RigidbodyConstraints::FreezePosition) << "inactive bodies stay locked";
  EXPECT_EQ(log, (std::vector<std::string>{"Light", "Bell"})) << "an empty entry is skipped";
}

// Holds one enemy with an animator and one reaction aimed at it. The scene owns both objects, so
// the two pointers are valid for as long as the scene is.
struct ReactionEnemyTest : ::testing::Test {
  ReactionScene s;
  testing_support::AssetDir assets;
  Enemy* enemy = nullptr;
  rv::ReactionEnemy* reaction = nullptr;

  ReactionEnemyTest() {
    engine::RegisterAnimTypes();
    // Both clips have the same content and differ in name alone, so the tests tell by the name
    // which one plays.
    const char* clip = R"({"length": 1, "loop": true, "tracks": [{"path": "Chest", "rotation": [[0, 0, 0, 0]]}]})";
    for (const char* name : {"Walk", "Dance"}) assets.Write(std::string("Animations/") + name + ".anim", clip);
    s.scene.AddSystem<engine::Resources>(assets.root());
    s.scene.AddSystem<engine::AnimationSystem>(s.scene);
    // The enemy stands under a parent, as the reaction's target is checked against its local
    // position.
    enemy = &s.MakeEnemy("Enemy", {0, 0, 0}, &s.scene.CreateGameObject("Stage").transform());
    auto& animator = enemy->gameObject().AddComponent<engine::Animator>();
    // The one state has the name Default and no clip, so whatever clip it plays later was put
    // there by the reaction.
    animator.controller = engine::AnimatorController::Simple({{"Default", nullptr}});
    animator.setRuntimeAnimatorController(animator.controller);
    enemy->animator = engine::Ref<engine::Animator>(animator);
    // Looking is off at the start so that the reaction's lookAtPlayer can be seen turning it on.
    enemy->look = false;
    reaction = &s.scene.CreateGameObject("Reaction").AddComponent<rv::ReactionEnemy>();
    reaction->enemy = engine::Ref<Enemy>(*enemy);
    s.scene.Frame();
  }
  // Gives null when the animator has no controller, when the controller is not an override, or
  // when the override holds nothing for Default. The cast covers the first two cases, since
  // casting a null pointer gives null.
  const engine::AnimationClip* DefaultClip() const {
    auto* over = dynamic_cast<engine::AnimatorOverrideController*>(enemy->animator->runtimeAnimatorController().get());
    return over && over->GetClip("Default") ? over->GetClip("Default").get() : nullptr;
  }
};

TEST_F(ReactionEnemyTest, MovesAndTurnsOverTheDurationThenLooksAtThePlayer) {
  reaction->duration = 0.4f;
  reaction->changePosition = true;
  reaction->position = {0, 0, 2};
  reaction->changeRotation = true;
  reaction->rotationEulerAngles = {0, 90, 0};
  reaction->lookAtPlayer = true;
  reaction->Reaction();
  // Ten of the 20 frames: the enemy is on its way and must not look at the player yet. The 12
  // frames after this go two past the end.
  s.scene.RunFrames(10);
  const float z = enemy->transform().localPosition().z;
  EXPECT_GT(z, 0.2f);
  EXPECT_LT(z, 1.9f);
  EXPECT_FALSE(enemy->look);
  s.scene.RunFrames(12);
  ExpectVectorNear(enemy->transform().localPosition(), {0, 0, 2}, 1e-3f);
  EXPECT_NEAR(engine::Quat::ToEuler(enemy->transform().rotation()).y, 90, 0.5f) << "through its rigid body";
  EXPECT_TRUE(enemy->look);
  EXPECT_FALSE(enemy->killed);
}

TEST_F(ReactionEnemyTest, AWalkingEnemyWithADynamicBodyGathersNoFallingSpeed) {
  // Its own extra gravity pulls on the body every step while the move places its object.
  enemy->rigidBody->setIsKinematic(false);
  // The fixture's enemy is kinematic and has no gravity, so both are changed for this test. The
  // scene's own gravity is zero, which leaves this as the one downward pull.
  enemy->gravity = -9.8f;
  reaction->duration = 1;
  reaction->changePosition = true;
  reaction->position = {0, 0, 3};
  reaction->Reaction();
  // Forty-five frames are 0.9 s of the 1 s walk. Unchecked, the pull would have built up a speed
  // of about 8.8 by then, far above the limit of 0.5.
  s.scene.RunFrames(45);
  EXPECT_LT(engine::Vec3::Magnitude(enemy->rigidBody->velocity()), 0.5f)
      << "it would land at the speed of a fall from the walk's whole length";
  EXPECT_GT(enemy->transform().localPosition().z, 2.5f);
}

TEST_F(ReactionEnemyTest, DeathComesAtTheCompletionStep) {
  reaction->duration = 0.2f;
  reaction->death = true;
  reaction->Reaction();
  // The duration is 10 frames, so the checks after 8 and 12 lie two frames to either side of the
  // completion.
  s.scene.RunFrames(8);
  EXPECT_FALSE(enemy->killed);
  s.scene.RunFrames(4);
  EXPECT_TRUE(enemy->killed);
}

TEST_F(ReactionEnemyTest, ChangesTheAnimationOfTheDefaultStateWalkingWhenTheClipIsMissing) {
  struct Case {
    const char* animation;
    const char* plays;
    bool stop;
  } cases[] = {{"Dance", "Dance", false}, {"Moonwalk", "Walk", false}, {"Dance", "Dance", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animation);
    engine::testing::LogRecorder log;
    // Every case needs a new reaction because one that has run does nothing more. The enemy is
    // shared, so from the second case on the new clip has to replace an override that is already
    // in place.
    auto& r = s.scene.CreateGameObject("R").AddComponent<rv::ReactionEnemy>();
    r.enemy = engine::Ref<Enemy>(*enemy);
    r.duration = 0;
    r.changeAnimation = true;
    r.animationName = c.animation;
    r.stopAnimation = c.stop;
    // The speed is set back before the call, so a value of 0 afterwards comes from this case's own
    // stop flag.
    enemy->animator->setSpeed(1);
    r.Reaction();
    s.scene.RunFrames(2);
    ASSERT_NE(DefaultClip(), nullptr);
    EXPECT_EQ(DefaultClip()->name, c.plays);
    // The reaction keeps the controller it installed, and it must be the very one the animator is
    // using.
    EXPECT_EQ(r.overrideAnimationController, enemy->animator->runtimeAnimatorController());
    EXPECT_EQ(enemy->animator->GetCurrentAnimatorStateInfo(0).name, "Default");
    EXPECT_EQ(enemy->animator->speed(), c.stop ? 0 : 1);
    // True when the requested clip itself plays. The fallback to Walk must not log that the
    // requested animation was set.
    const bool found = std::string(c.animation) == c.plays;
    EXPECT_EQ(log.contains(engine::LogType::Log,
                           std::string("[ReactionEnemy.OnComplete] animationName:") + c.animation + " が設定されました"),
              found);
  }
}

TEST_F(ReactionEnemyTest, AnAnimatorWithoutAControllerIsReportedAndLeftAsItIs) {
  // Without a controller there is nothing to build an override on, so the reaction logs an error
  // and leaves both its own field and the animator empty.
  enemy->animator->setRuntimeAnimatorController(nullptr);
  engine::testing::LogRecorder log;
  reaction->duration = 0;
  reaction->changeAnimation = true;
  reaction->animationName = "Dance";
  reaction->Reaction();
  s.scene.RunFrames(2);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "[ReactionEnemy.OnComplete] originalController が設定されていません"));
  EXPECT_EQ(enemy->animator->runtimeAnimatorController(), nullptr);
  EXPECT_EQ(reaction->overrideAnimationController, nullptr);
}

TEST_F(ReactionEnemyTest, WithoutAnEnemyItIsReportedAtStartAndNeverRuns) {
  engine::testing::LogRecorder log;
  auto& r = s.scene.CreateGameObject("Lonely").AddComponent<rv::ReactionEnemy>();
  // A death is asked for so that a run would have to touch the missing enemy; the reaction must
  // refuse before it gets that far.
  r.death = true;
  s.scene.Frame();
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Lonely: ruvemoto.ReactionEnemy.enemy: is not set"));
  // The refusal comes before the flag is set, so a reaction without its enemy does not count as
  // executed.
  r.Reaction();
  EXPECT_FALSE(r.isExecuted);
}
