// The supporting pieces of chain-reaction levels, on frames and physics steps of the scene clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/register.h"
#include "game/register.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "gimmicks/reactions/motion.h"
#include "gimmicks/reactions/spawning.h"
#include "reaction_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using reactions_test::ExpectVectorNear;
using reactions_test::ReactionScene;
namespace rv = ruvemoto;

// Counts the calls of an editor-wired event.
class EventCounter : public engine::Component {
 public:
  int calls = 0;
  void Count() { ++calls; }
  // Reflection makes Count reachable by name, which is how AddCall(counter, "Count") finds it when
  // a test wires an event.
  static void Reflect(engine::TypeBuilder<EventCounter>& t) { t.Method("Count", &EventCounter::Count); }
};

// The type is registered here before AddComponent, and again on each call, so a test that builds
// several scenes in a loop needs no set-up of its own.
EventCounter& MakeCounter(engine::Scene& scene) {
  engine::TypeRegistry::Global().RegisterComponent<EventCounter>("Test.EventCounter");
  return scene.CreateGameObject("Counter").AddComponent<EventCounter>();
}

// Frames of 1/16 s, a number a float sums exactly, so that a timer's period is exactly its duration.
struct SixteenthScene : ReactionScene {
  // Sixteen frames make one second, and a duration of 0.25 s ends exactly on the fourth frame. The
  // physics step gets the same length, so frames and steps stay together.
  SixteenthScene() {
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.0625));
    scene.time().setFixedDeltaTime(0.0625f);
  }
};

// Templates written as content, loaded as a level loads them.
struct ContentScene : ReactionScene {
  testing_support::AssetDir assets;
  engine::Resources* resources = nullptr;

  // Types are registered before a template is loaded, because the templates name their components
  // as text and loading has to find those names.
  ContentScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    assets.Write("Props/Cookie.prefab",
                 R"({"name": "Cookie", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})");
    // The object's id is 1 and the Enemy's collider and rigidBody fields refer to that same id, so
    // both point back at this one object. Its kinematic body is not moved by gravity or forces.
    assets.Write("Enemies/Bit.prefab", R"({"name": "Bit", "id": 1, "layer": 10, "components": [
        {"type": "Enemy", "fields": {"collider": {"id": 1}, "rigidBody": {"id": 1}, "gravity": 0, "deadPower": 1000}},
        {"type": "Rigidbody", "fields": {"isKinematic": true}},
        {"type": "CapsuleCollider"}]})");
    resources = &scene.AddSystem<engine::Resources>(assets.root());
  }
  engine::GameObject& Template(const char* path) {
    engine::GameObject* t = resources->LoadPrefab(path);
    EXPECT_NE(t, nullptr) << path;
    return *t;
  }
};

}  // namespace

TEST(TimerTest, RaisesItsEventEveryDurationWithLoopAndOnceWithout) {
  // The rows are a timer that repeats, one that ends by itself and one stopped from outside. Two
  // seconds are 32 frames, and a period of four frames fits 32 / 4 = 8 times; the other two end
  // with their first raise.
  struct Case {
    bool loop;
    bool stopAfterFirst;
    int raises;  // in two seconds
  } cases[] = {{true, false, 8}, {false, false, 1}, {true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << " stop " << c.stopAfterFirst);
    SixteenthScene s;
    EventCounter& counter = MakeCounter(s.scene);
    auto& timer = s.scene.CreateGameObject("Timer").AddComponent<rv::Timer>();
    timer.duration = 0.25f;
    timer.loop = c.loop;
    ASSERT_TRUE(timer.onTimerEnd.AddCall(counter, "Count"));
    // Three frames reach 0.1875 s, one frame short of the duration, so an event raised too early
    // fails here.
    s.scene.RunFrames(3);
    EXPECT_EQ(counter.calls, 0);
    s.scene.Frame();
    EXPECT_EQ(counter.calls, 1) << "at 0.25 s";
    if (c.stopAfterFirst) timer.Stop();
    // 3 + 1 + 28 = 32 frames, the two seconds for which the expected raises are stated.
    s.scene.RunFrames(28);
    EXPECT_EQ(counter.calls, c.raises);
    // A timer without loop disables itself after its event and Stop() disables a looping one, so
    // just the first row is still enabled.
    EXPECT_EQ(timer.enabled(), c.loop && !c.stopAfterFirst);
  }
}

// Sixteen frames are one second, so the shift is {1, 0, -0.5} × 2 = {2, 0, -1} from the start {1,
// 5, 0}. The vector is not normalised: its length counts towards the speed.
TEST(ConstantMoveTest, MovesByItsVectorTimesSpeedPerSecond) {
  SixteenthScene s;
  engine::GameObject& cloud = s.scene.CreateGameObject("Cloud");
  cloud.transform().setPosition({1, 5, 0});
  auto& move = cloud.AddComponent<rv::ConstantMove>();
  move.move = {1, 0, -0.5f};
  move.speed = 2;
  s.scene.RunFrames(16);
  ExpectVectorNear(cloud.transform().position(), {3, 5, -1}, 1e-5f);
}

// The moon starts at offset {0, 2, 3} from the pillar. The orbit keeps that direction, height
// included, but sets its length to the radius and then turns it about the up axis.
TEST(RotateAroundTargetTest, CirclesTheTargetFacingItAndTurnsTheTargetAlong) {
  SixteenthScene s;
  engine::GameObject& pillar = s.scene.CreateGameObject("Pillar");
  pillar.transform().setPosition({1, 0, 1});
  engine::GameObject& moon = s.scene.CreateGameObject("Moon");
  moon.transform().setPosition({1, 2, 4});
  auto& orbit = moon.AddComponent<rv::RotateAroundTarget>();
  orbit.target = engine::Ref<engine::GameObject>(pillar);
  orbit.radius = 2;
  orbit.speed = 90;
  s.scene.RunFrames(16);  // a quarter turn
  const Vector3 offset = moon.transform().position() - pillar.transform().position();
  // {0, 2, 3} divided by its length √13 is {0, 0.5547, 0.8321}. Times the radius 2 that is the
  // offset before the turn, and 90 degrees a second for one second gives the angle.
  ExpectVectorNear(offset, engine::Quat::AngleAxis(90, engine::kVectorUp) * Vector3(0, 0.5547f, 0.8321f) * 2.0f, 1e-3f);
  EXPECT_NEAR(engine::Vec3::Magnitude(offset), 2, 1e-4f) << "at the radius";
  ExpectVectorNear(moon.transform().forward(), engine::Vec3::Normalized(-offset), 1e-3f);
  EXPECT_NEAR(engine::Quat::ToEuler(pillar.transform().rotation()).y, 90, 0.01f) << "the target turns the same angle";
  orbit.Stop();
  const Vector3 stopped = moon.transform().position();
  s.scene.RunFrames(8);
  // After Stop() eight more frames must leave the position untouched, so it is compared without a
  // tolerance.
  EXPECT_EQ(moon.transform().position(), stopped);
}

// Four frames pass but one error is expected: the missing target is reported once, not per frame.
// The parent Sky shows that the message carries the full path in the hierarchy.
TEST(RotateAroundTargetTest, WithoutATargetItIsReportedAndStaysPut) {
  SixteenthScene s;
  engine::testing::LogRecorder log;
  engine::GameObject& moon = s.scene.CreateGameObject("Moon", &s.scene.CreateGameObject("Sky").transform());
  moon.AddComponent<rv::RotateAroundTarget>();
  s.scene.RunFrames(4);
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Sky/Moon: ruvemoto.RotateAroundTarget.target: is not set"));
  EXPECT_EQ(moon.transform().position(), Vector3(0, 0, 0));
}

TEST(CookieDuplicateTest, MakesAtMostTheLimitOfLivingCopiesWeighingTheirScale) {
  for (const bool deadly : {false, true}) {
    SCOPED_TRACE(deadly);
    ContentScene s;
    engine::GameObject& jar = s.scene.CreateGameObject("Jar");
    auto& dup = s.scene.CreateGameObject("Oven").AddComponent<rv::CookieDuplicate>();
    dup._cookie = engine::Ref<engine::GameObject>(s.Template("Props/Cookie"));
    dup._parent = engine::Ref<engine::GameObject>(jar);
    dup._position = {0, 3, 1};
    dup._scale = {2, 1, 1.5f};
    dup._deathCookie = deadly;
    s.scene.Frame();
    // One call more than the limit: the 101st must add nothing, neither under the jar nor to
    // _cookies.
    for (int i = 0; i < 101; ++i) dup.Duplicate();
    ASSERT_EQ(jar.transform().childCount(), 100) << "the default limit";
    EXPECT_EQ(dup._cookies.size(), 100u);
    engine::GameObject& first = jar.transform().GetChild(0)->gameObject();
    EXPECT_EQ(first.transform().localPosition(), Vector3(0, 3, 1));
    EXPECT_EQ(first.transform().localScale(), Vector3(2, 1, 1.5f));
    // The mass is the product of the scale's axes: 2 × 1 × 1.5 = 3.
    EXPECT_FLOAT_EQ(first.GetComponent<engine::Rigidbody>()->mass(), 3);
    EXPECT_EQ(first.GetComponent<rv::KillObject>() != nullptr, deadly);
    s.scene.Destroy(first);
    // The frame lets the destruction take effect. The next call then finds 99 living copies and
    // may add one, so the limit counts what is alive and not what was ever made.
    s.scene.Frame();
    dup.Duplicate();
    EXPECT_EQ(jar.transform().childCount(), 100) << "a destroyed copy makes room for one more";
  }
}

TEST(PlaceInBoxTest, ScattersTheChildrenInsideTheBoxOrReportsAMissingBox) {
  ReactionScene s;
  engine::GameObject& box = s.scene.CreateGameObject("Box");
  for (int i = 0; i < 40; ++i) s.scene.CreateGameObject("Crate", &box.transform());
  auto& place = box.AddComponent<rv::PlaceInBox>();
  {
    engine::testing::LogRecorder log;
    // Without a collider there are no bounds to scatter in, so the call must log and leave the
    // children where they are.
    place.Execute();
    EXPECT_TRUE(log.contains(engine::LogType::Error, "BoxColliderがアタッチされていません！"));
    for (engine::Transform* child : box.transform().children()) EXPECT_EQ(child->localPosition(), Vector3(0, 0, 0));
  }
  auto& collider = box.AddComponent<engine::BoxCollider>();
  // Centre plus and minus half the size gives the bounds checked below: x 1 ± 1 is 0 to 2, y 2 ± 2
  // is 0 to 4, z 3 ± 3 is 0 to 6, all in the box's local space.
  collider.setCenter({1, 2, 3});
  collider.setSize({2, 4, 6});
  place.Execute();
  Vector3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  for (engine::Transform* child : box.transform().children()) {
    low = glm::min(low, child->localPosition());
    high = glm::max(high, child->localPosition());
  }
  EXPECT_GE(low.x, 0);
  EXPECT_GE(low.y, 0);
  EXPECT_GE(low.z, 0);
  EXPECT_LE(high.x, 2);
  EXPECT_LE(high.y, 4);
  EXPECT_LE(high.z, 6);
  // Three is half the depth, as two is half the height below. The bounds alone would also hold
  // with all forty crates on one point; these two checks rule that out.
  EXPECT_GT(high.z - low.z, 3) << "spread over the box, each axis on its own";
  EXPECT_GT(high.y - low.y, 2);
}

struct KillObjectTest : ::testing::Test {
  // Must stay declared before counter, whose initialiser already uses s.scene.
  ReactionScene s;
  EventCounter& counter = MakeCounter(s.scene);
  // Layer names are static state shared by all tests in the process, so the destructor resets
  // them; otherwise this name would leak into tests that run later.
  KillObjectTest() { engine::LayerMask::SetLayerName(Enemy::kBodyColliderLayer, "EnemyCollider"); }
  ~KillObjectTest() override { engine::LayerMask::ResetNames(); }

  // A ball flying at `speed` along +x towards the origin from 2 m away, at the height of the body.
  rv::KillObject& Throw(float speed) {
    engine::GameObject& ball = s.scene.CreateGameObject("Ball");
    ball.transform().setPosition({-1.2f, 0.5f, 0});
    ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
    auto& body = ball.AddComponent<engine::Rigidbody>();
    body.setVelocity({speed, 0, 0});
    auto& kill = ball.AddComponent<rv::KillObject>();
    EXPECT_TRUE(kill.onKill.AddCall(counter, "Count"));
    return kill;
  }
};

TEST_F(KillObjectTest, AHitAtTenMetresASecondKillsPullingThePartsBackWithForceFour) {
  Enemy& enemy = s.MakeEnemy("Enemy", {0, 0, 0});
  Throw(10);
  // The run stops on the frame of the kill because the three frames below are counted from it. The
  // limit of 20 keeps a miss from looping on, and the assertion after it then fails.
  s.RunUntil([&] { return enemy.killed; }, 20);
  ASSERT_TRUE(enemy.killed);
  EXPECT_EQ(counter.calls, 1);
  engine::Rigidbody& chest = *enemy.ragdollRigidbodies[0];
  s.scene.RunFrames(3);  // the death routine pushes the parts on its third physics step
  // A negative force pulls each part towards the hit point: about 4 m/s for a 1 kg part.
  const Vector3 v = chest.velocity();
  EXPECT_NEAR(engine::Vec3::Magnitude(v), 4, 0.4f);
  EXPECT_LT(v.x, 0) << "towards the ball's side";
  EXPECT_LT(v.y, 0) << "down towards the hit point below the chest";
}

// Moving the enemy to layer 0 is the one difference from the throw that kills above, so a
// surviving enemy shows that the layer decides.
TEST_F(KillObjectTest, OnlyAnEnemyOnTheEnemyColliderLayerIsKilled) {
  Enemy& enemy = s.MakeEnemy("Enemy", {0, 0, 0});
  enemy.gameObject().setLayer(0);
  Throw(10);
  s.scene.RunFrames(20);
  EXPECT_FALSE(enemy.killed);
  EXPECT_EQ(counter.calls, 0);
}

TEST_F(KillObjectTest, AnEnemyThatKillsItselfOnTheSameContactStillCounts) {
  // The body's own check (any hit above deadPower) and the deadly object see one contact.
  Enemy& enemy = s.MakeEnemy("Enemy", {0, 0, 0});
  // The lowered deadPower lets the body's own check fire on the ball's hit too. Whichever of the
  // two runs first, onKill must still be raised.
  enemy.deadPower = 4;
  Throw(10);
  s.RunUntil([&] { return enemy.killed; }, 20);
  // The extra frames give a second contact time to happen, which would raise the count to 2.
  s.scene.RunFrames(20);
  EXPECT_TRUE(enemy.killed);
  EXPECT_EQ(counter.calls, 1) << "once: the dead body's collider is off";
}

// Each object is created under the one declared before it, so the order of these members matters.
// It also yields the path Level/Enemies/Core that the expected error messages contain.
struct LavosScene : ContentScene {
  Level& level = scene.CreateGameObject("Level").AddComponent<Level>();
  EnemyParent& parent = scene.CreateGameObject("Enemies", &level.transform()).AddComponent<EnemyParent>();
  rv::Lavos& core = scene.CreateGameObject("Core", &parent.transform()).AddComponent<rv::Lavos>();

  LavosScene() {
    // Main::user is static and outlives a test, so it is reset to keep one test's progress out of
    // the next.
    Main::user = UserData{};
    level.enemyParent = engine::Ref<EnemyParent>(parent);
    parent.Init(level);
    core._level = engine::Ref<Level>(level);
    core.enemyParent = engine::Ref<EnemyParent>(parent);
    core._centerBitPrefab = engine::Ref<engine::GameObject>(Template("Enemies/Bit"));
    // At 0.02 s a frame the delay is 25 frames; the tests below count their frames against that.
    core.spawnDelay = 0.5f;
  }
};

TEST(LavosTest, RespawnsTheCentreBitAfterTheDelayUntilTheCoreDies) {
  LavosScene t;
  t.scene.Frame();
  Enemy* first = t.core.centerBit.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(t.parent.enemies.size(), 1u) << "the bit counts for the level";
  EXPECT_TRUE(first->Initialized());
  first->Kill(Enemy::KillType::Power, {}, {}, 0);
  t.scene.RunFrames(20);  // 0.4 s
  EXPECT_EQ(t.core.centerBit.get(), first) << "not before the delay";
  // 20 + 10 = 30 frames are 0.6 s, past the delay of 0.5 s, so the replacement must be there.
  t.scene.RunFrames(10);
  Enemy* second = t.core.centerBit.get();
  ASSERT_NE(second, first);
  EXPECT_FALSE(first->gameObject().activeSelf()) << "the dead bit is put away";
  // The dead bit stays in the list beside its replacement, so the size counts bits spawned, not
  // bits alive.
  EXPECT_EQ(t.parent.enemies.size(), 2u);
  t.core.OnCoreDeath();
  EXPECT_TRUE(second->killed);
  // 60 frames are 1.2 s, more than twice the delay, so a respawn still pending at the core's death
  // would show up.
  t.scene.RunFrames(60);
  EXPECT_EQ(t.core.centerBit.get(), second) << "no bit after the core's death";
  EXPECT_TRUE(t.parent.IsAllKilled());
}

// The references are cleared before the first frame, when the core would use them. Two errors
// after three frames mean that one missing reference does not hide the other and that neither is
// repeated.
TEST(LavosTest, MissingReferencesAreEachReportedAndNothingSpawns) {
  LavosScene t;
  t.core._level = nullptr;
  t.core._centerBitPrefab = nullptr;
  engine::testing::LogRecorder log;
  t.scene.RunFrames(3);
  EXPECT_EQ(log.count(engine::LogType::Error), 2);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Enemies/Core: ruvemoto.Lavos._level: is not set"));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Enemies/Core: ruvemoto.Lavos._centerBitPrefab: is not set"));
  EXPECT_EQ(t.core.centerBit.get(), nullptr);
  EXPECT_TRUE(t.parent.enemies.empty());
}

TEST(LavosTest, ATemplateWithoutAnEnemyIsReportedOnceAndTheCoreStops) {
  LavosScene t;
  t.core._centerBitPrefab = engine::Ref<engine::GameObject>(t.Template("Props/Cookie"));
  engine::testing::LogRecorder log;
  // 80 frames are 1.6 s, room for three delays of 0.5 s. A core that kept trying would log again,
  // so a single error shows that it gave up.
  t.scene.RunFrames(80);
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level/Enemies/Core: ruvemoto.Lavos._centerBitPrefab: points at "));
  EXPECT_TRUE(t.core._stopped);
  EXPECT_TRUE(t.parent.enemies.empty()) << "nothing counts for the level";
  // The missing Enemy comes to light on a copy, which must be removed again from under the core.
  EXPECT_EQ(t.core.transform().childCount(), 0) << "and the copy is not left standing";
}
