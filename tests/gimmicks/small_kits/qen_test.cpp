// The Qen kit on the fixed clock: the kill volume's strikes on living and dead enemies, and the
// chest that opens and lifts its content when struck.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/reflection_types.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gimmicks/small_kits/qen.h"
#include "small_kits_scene.h"
#include "tests/gimmicks/reactions/reaction_scene.h"

namespace {

using small_kits_test::Probe;

// Notes, at each raise of the event it is wired to, whether the watched enemy was still alive.
class AliveNote : public engine::Component {
 public:
  // An empty reference makes Note record false without touching an enemy.
  engine::Ref<Enemy> watched;
  std::vector<bool> aliveAtRaise;
  void Note() { aliveAtRaise.push_back(watched && !watched->killed); }
  // The event is wired by the method's name as a string, so Note has to be reflected under exactly
  // that name.
  static void Reflect(engine::TypeBuilder<AliveNote>& t) { t.Method("Note", &AliveNote::Note); }
};

struct KillScene : reactions_test::ReactionScene {
  // These members are initialised in this order, after the base has built the scene and before the
  // constructor body wires the event to the note.
  engine::GameObject& volume = scene.CreateGameObject("Spikes");
  Probe<Qen::KillOnTrigger>& kill = volume.AddComponent<Probe<Qen::KillOnTrigger>>();
  AliveNote& note = volume.AddComponent<AliveNote>();
  KillScene() {
    engine::TypeRegistry::Global().RegisterComponent<AliveNote>("Test.AliveNote");
    kill._beforeKill.AddCall(note, "Note");
  }
  // Adding a half rounds to the nearest frame. A plain cast would lose a frame whenever the
  // division lands just under a whole number.
  void Seconds(float t) { scene.RunFrames(static_cast<int>(t / 0.02f + 0.5f)); }
  // The enemy's body part enters; true when that entry struck (the cool-down started again: time
  // has passed since any earlier strike, so only a strike leaves the timer at its full length).
  bool Enter(Enemy& e) {
    // The callback is called directly with the collider of the first ragdoll part, so no physics
    // contact is needed and one call is one entry.
    kill.OnTriggerEnter(e.ragdollParts[0].get());
    return kill._timer == kill._hitCoolDown;
  }
};

}  // namespace

TEST(KillOnTriggerTest, EveryLivingEnemyEnteringIsKilledWithTheEventRaisedWhileItStillLives) {
  KillScene s;
  Enemy& a = s.MakeEnemy("A", {0, 0, 0});
  Enemy& b = s.MakeEnemy("B", {2, 0, 0});
  for (Enemy* e : {&a, &b}) {
    s.note.watched = engine::Ref<Enemy>(*e);
    EXPECT_TRUE(s.Enter(*e));
    EXPECT_TRUE(e->killed);
    // One frame lets the timer fall below its full length, as Enter needs to tell a new strike
    // from the old one. B then enters 0.02 s after A was struck, well inside the cool-down, and
    // must still die.
    s.scene.Frame();
  }
  EXPECT_EQ(s.note.aliveAtRaise, (std::vector<bool>{true, true})) << "raised before each kill";
}

TEST(KillOnTriggerTest, ADeadEnemyIsStruckAgainOnlyWithIncludeKilledAndAtMostOncePerCoolDown) {
  struct Case {
    bool includeKilled;
    std::vector<float> reentries;  // seconds after the kill at which the body enters again
    std::vector<bool> struck;
  };
  // In the second row the body is struck at 0 s, so 0.1 is too early and 0.3 strikes. 0.36 is only
  // 0.06 after that strike, and 0.6 is 0.3 after it and strikes again. The third row stays within
  // 0.2 s of the kill throughout.
  const Case cases[] = {
      {false, {0.1f, 0.5f, 1.0f}, {false, false, false}},
      {true, {0.1f, 0.3f, 0.36f, 0.6f}, {false, true, false, true}},  // cool-down 0.2 s
      {true, {0.04f, 0.08f, 0.12f, 0.16f}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.reentries));
    KillScene s;
    s.kill._includeKilled = c.includeKilled;
    Enemy& e = s.MakeEnemy("E", {0, 0, 0});
    ASSERT_TRUE(s.Enter(e));
    float at = 0;
    std::vector<bool> struck;
    for (float t : c.reentries) {
      // Entry times count from the kill, so only the difference from the previous entry is run.
      s.Seconds(t - at);
      at = t;
      struck.push_back(s.Enter(e));
    }
    EXPECT_EQ(struck, c.struck);
    EXPECT_EQ(s.note.aliveAtRaise.size(), 1u) << "the event belongs to the first kill only";
  }
}

TEST(KillOnTriggerTest, AnEnemyWalkingIntoTheVolumeIsKilledThroughThePhysicsWorld) {
  reactions_test::ReactionScene s;
  engine::GameObject& volume = s.scene.CreateGameObject("Spikes");
  volume.transform().setPosition({0, 1, 3});
  volume.AddComponent<engine::BoxCollider>().setIsTrigger(true);
  volume.AddComponent<Qen::KillOnTrigger>();
  Enemy& e = s.MakeEnemy("E", {0, 0, 0});
  // The walk covers at most 100 * 0.05 = 5 units towards a volume centred at z = 3, and ends early
  // at the kill.
  for (int i = 0; i < 100 && !e.killed; ++i) {
    // The body is moved and the scene stepped, so the physics world itself finds the overlap and
    // makes the callback.
    e.rigidBody->MovePosition(e.transform().position() + engine::Vector3{0, 0, 0.05f});
    s.scene.Frame();
  }
  EXPECT_TRUE(e.killed);
}

TEST(HitableChestTest, TheContentHidesSunkAtStartAndRisesSpinningOutOfTheOpenedLidWhenStruck) {
  small_kits_test::SmallKitsScene s;
  engine::GameObject& chest = s.Make("Chest");
  engine::GameObject& lid = s.Make("Lid", {0, 1, 0}, &chest.transform());
  engine::GameObject& content = s.Make("Gold", {0, 1.5f, 0}, &chest.transform());
  auto& collider = content.AddComponent<engine::SphereCollider>();
  auto& c = chest.AddComponent<Qen::HitableChest>();
  c.chestLid = engine::Ref<engine::GameObject>(lid);
  c.chestContent = engine::Ref<engine::GameObject>(content);
  // The first frame notes the content's local height of 1.5, sinks it to 0 and hides it. OnHit
  // comes after this because the rise ends at the noted height.
  s.scene.Frame();
  EXPECT_FALSE(content.activeSelf());
  EXPECT_FLOAT_EQ(c._originContentY, 1.5f);
  EXPECT_FLOAT_EQ(content.transform().localPosition().y, 0);

  c.OnHit();
  EXPECT_TRUE(content.activeSelf());
  EXPECT_FALSE(collider.enabled()) << "out of the lid's way while it rises";
  s.Seconds(0.3f);
  EXPECT_TRUE(collider.enabled());
  s.Seconds(0.3f);
  EXPECT_NEAR(content.transform().localPosition().y, 1.5f, 1e-3f);
  // A direction turned by the lid is compared because Euler angles are ambiguous here: -120 about
  // x is the same rotation as (-60, 180, 180).
  kit_test::ExpectVectorNear(engine::Quat::Rotate(lid.transform().localRotation(), {0, 0, 1}),
                             engine::Quat::Rotate(engine::Quat::Euler(-120, 0, 0), {0, 0, 1}), 1e-3f);
  const engine::Quaternion before = content.transform().localRotation();
  // The wait is short because the angle between two rotations never exceeds 180 degrees, so a
  // longer spin could come round to a small reading.
  s.Seconds(0.12f);
  EXPECT_GT(engine::Quat::Angle(before, content.transform().localRotation()), 45) << "still spinning";
}
