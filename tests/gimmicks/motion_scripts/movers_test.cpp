// The movers: the dodge loops (or goes once) with its delays and Kill stops it; a call moves and
// grows a body; the circling enemy laps radius 2 every 6 s while it lives; the rocking turn holds
// for a dead enemy; jumps wait for a landing on "Ground"; a dead enemy slides away along x.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "gimmicks/motion_scripts/movers.h"
#include "motion_scene.h"

// The samples follow this timeline: waiting until 0.3, out by 0.8, waiting until 0.9, back by 1.4,
// then the same again 1.2 s later. So 0.55 is halfway out, 0.88 is in the wait at the far end and
// 1.48 is in the second lap's first wait. Without loop the body never leaves x 2 once it is there.
TEST(DogeTest, DodgesOutAndBackWithItsDelaysForEverOrOnceWithoutLoop) {
  // Start delay 0.2, then each lap: wait 0.1, out over 0.5, wait 0.1, back over 0.5 (1.2 s).
  struct Sample {
    float at;
    float xLooping, xOnce;
  } samples[] = {{0.28f, 0, 0}, {0.55f, 1, 1}, {0.88f, 2, 2}, {1.48f, 0, 2}, {1.75f, 1, 2}, {2.08f, 2, 2}, {2.68f, 0, 2}};
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    motion_test::MotionScene s;
    engine::Rigidbody& body = s.MakeBody("Dodger");
    auto& doge = body.gameObject().AddComponent<Doge>();
    doge.loop = loop;
    doge._move = {2, 0, 0};
    doge._duration = 0.5f;
    doge.startDelay = 0.2f;
    doge.delay1 = doge.delay2 = 0.1f;
    for (const Sample& x : samples) {
      // Sample times are absolute, so only the time still missing is run. Each sample thus carries
      // on from the state the one before left.
      s.Seconds(x.at - static_cast<float>(s.Now()));
      SCOPED_TRACE(x.at);
      EXPECT_NEAR(body.position().x, loop ? x.xLooping : x.xOnce, 0.1f);
    }
    // pos is the far end, the start at the origin plus _move, and it must not grow from lap to
    // lap.
    motion_test::ExpectVectorNear(doge.pos, {2, 0, 0}, 1e-6f);
  }
}

// The body is stopped in the middle of its way out, where a dodge that ran on would show. The
// component is looked for a second after Kill, not straight after the call.
TEST(DogeTest, KillStopsTheDodgeWhereItIsAndRemovesIt) {
  motion_test::MotionScene s;
  engine::Rigidbody& body = s.MakeBody("Dodger");
  auto& doge = body.gameObject().AddComponent<Doge>();
  doge._move = {0, 0, 4};
  doge._duration = 1;
  s.Seconds(0.5f);
  doge.Kill();
  const float z = body.position().z;
  EXPECT_GT(z, 1);
  s.Seconds(1);
  EXPECT_NEAR(body.position().z, z, 0.1f);
  EXPECT_EQ(body.GetComponent<Doge>(), nullptr);
}

TEST(MoverTest, MoveCarriesTheBodyExactlyToThePointAndGrowsItKeepingEachAxissSign) {
  motion_test::MotionScene s;
  engine::Rigidbody& body = s.MakeBody("Box", {1, 0, 0});
  body.transform().setLocalScale({1, -0.5f, 3});
  auto& mover = body.gameObject().AddComponent<Mover>();
  mover.duration = 0.5f;
  engine::GameObject& point = s.Make("Point", {1, 2, 4});
  s.scene.Frame();
  mover.Move(&point);
  s.Seconds(0.25f);
  EXPECT_NEAR(body.position().y, 1, 0.15f) << "halfway, linear";
  // 0.6 s in all is past the duration of 0.5 s, so the end point has to be met exactly, with no
  // last step left over.
  s.Seconds(0.35f);
  motion_test::ExpectVectorNear(body.position(), {1, 2, 4}, 1e-5f);
  motion_test::ExpectVectorNear(body.transform().localScale(), {2, -2, 2}, 1e-5f);
}

// A lap of 6 s is 60 degrees a second, so the angle is (offset + run) * 60, less whole turns. With
// offset 3 and run 7 that is 600, which leaves 240.
TEST(DvOneTest, CirclesRadiusTwoAboutTheOriginOnceEverySixSecondsWhileAlive) {
  // (timeOffset, seconds run) -> the angle along the circle.
  struct Case {
    float offset, run, degrees;
  } cases[] = {{0, 1.5f, 90}, {0, 4.5f, 270}, {0, 6, 0}, {4.5f, 1.5f, 0}, {3, 7, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " + " + std::to_string(c.run));
    motion_test::MotionScene s;
    // The enemy starts off the circle at (5, 0.25, 5). Its x and z are replaced by the lap's,
    // while its height of 0.25 is kept.
    Enemy& enemy = s.MakeEnemy("Runner", {5, 0.25f, 5});
    auto& lap = s.Make("Lap").AddComponent<dv_1>();
    lap.enemy = engine::Ref<engine::Object>(enemy);
    lap.timeOffset = c.offset;
    s.Seconds(c.run);
    const float behind = std::fabs(lap.cycleTime - std::fmod(c.offset + c.run, 6.0f));
    // Near the wrap the clock may read 5.999 where 0 is expected. The plain difference is then
    // 5.999, but the distance round the lap is 0.001, so the smaller of the two ways round is
    // taken.
    EXPECT_LT(std::min(behind, 6 - behind), 1e-3f) << lap.cycleTime;  // the lap clock wraps at 6
    const float a = c.degrees * engine::Mathf::Deg2Rad;
    const engine::Transform& t = enemy.transform();
    // The enemy covers about 2.1 m a second, or 0.04 m in a step of 0.02 s, so the tolerance
    // allows for two steps.
    motion_test::ExpectVectorNear(t.position(), {2 * std::cos(a), 0.25f, 2 * std::sin(a)}, 0.08f);
    // The enemy faces along its path: the direction is the derivative of (cos a, sin a), which at
    // 0 degrees points to +z.
    motion_test::ExpectVectorNear(t.forward(), {-std::sin(a), 0, std::cos(a)}, 0.04f);
  }
}

TEST(DvOneTest, AKilledEnemyIsLetGoAndTheIgnoredPairsStopTouching) {
  motion_test::MotionScene s;
  Enemy& enemy = s.MakeEnemy("Runner", {2, 0, 0});
  engine::GameObject& a = s.Make("A");
  auto& ca = a.AddComponent<engine::BoxCollider>();
  engine::GameObject& b = s.Make("B");
  auto& cb = b.AddComponent<engine::SphereCollider>();
  auto& lap = s.Make("Lap").AddComponent<dv_1>();
  lap.enemy = engine::Ref<engine::Object>(enemy);
  lap.ignoreA = {engine::Ref<engine::Object>(ca)};
  lap.ignoreB = {engine::Ref<engine::Object>(cb)};
  s.Seconds(1);
  // The colliders in ignoreA and ignoreB have to be paired across the two lists, here ca with cb.
  EXPECT_TRUE(s.world.GetIgnoreCollision(ca, cb));
  enemy.Kill(Enemy::KillType::Punch, {}, {}, 0);
  const engine::Vector3 left = enemy.transform().position();
  s.Seconds(1);
  // Another second on the circle would carry the enemy through 60 degrees, a chord of 2 m, so
  // staying within 0.05 m means the lap no longer moves it.
  motion_test::ExpectVectorNear(enemy.transform().position(), left, 0.05f);
  EXPECT_GT(lap.cycleTime, 1.9f) << "the lap clock runs on";
}

// One way takes 0.8 s, so the turn is at 0 degrees after 0.4 s, at 40 after 0.8 s and back at -40
// after 1.6 s.
TEST(DvTenTest, RocksBetweenItsRotationsAtDoubleAnimatorSpeedAndHoldsForADeadEnemy) {
  motion_test::MotionScene s;
  Enemy& enemy = s.MakeEnemy("Rocker", {0, 0, 0});
  auto& animator = enemy.gameObject().AddComponent<engine::Animator>();
  auto& rock = enemy.gameObject().AddComponent<dv_10>();
  rock.enemy = engine::Ref<engine::Object>(enemy);
  rock.animator = engine::Ref<engine::Object>(animator);
  rock.from = engine::Quat::Euler(0, -40, 0);
  rock.to = engine::Quat::Euler(0, 40, 0);
  s.Seconds(0.4f);
  EXPECT_FLOAT_EQ(animator.speed(), 2);
  EXPECT_LT(motion_test::AngleTo(enemy.transform(), {0, 0, 0}), 3.0f) << "halfway there";
  s.Seconds(0.4f);
  EXPECT_LT(motion_test::AngleTo(enemy.transform(), {0, 40, 0}), 3.0f);
  s.Seconds(0.8f);
  EXPECT_LT(motion_test::AngleTo(enemy.transform(), {0, -40, 0}), 3.0f) << "and back";
  // This brings the rock to the middle of a swing, where it is moving, so that a turn that did not
  // hold would show in the 0.5 s after the kill.
  s.Seconds(0.4f);
  enemy.Kill(Enemy::KillType::Punch, {}, {}, 0);
  const engine::Quaternion held = enemy.transform().rotation();
  s.Seconds(0.5f);
  EXPECT_LT(engine::Quat::Angle(enemy.transform().rotation(), held), 0.5f);
}

// Both floors hold the jumper up in the same way and differ only in name. A landing on "Floor"
// does not count, so isJumping stays set and the second jump never comes.
TEST(HoleGroundJumpingEnemyTest, JumpsOnlyAfterLandingOnTheGround) {
  // 10 m/s up keeps a body in the air about 2 s; a jump every 0.5 s waits for the landing.
  struct Case {
    const char* floor;
    int jumps;
  } cases[] = {{"Ground", 2}, {"Floor", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floor);
    motion_test::MotionScene s;
    s.world.setGravity({0, -9.81f, 0});
    engine::GameObject& floor = s.Make(c.floor);
    // The floor's top is at y 0.5 and so is the underside of the jumper, which therefore starts
    // out standing on it.
    floor.AddComponent<engine::BoxCollider>().setSize({10, 1, 10});
    engine::GameObject& jumper = s.Make("Jumper", {0, 1, 0});
    jumper.AddComponent<engine::BoxCollider>().setSize({0.5f, 1, 0.5f});
    jumper.AddComponent<engine::Rigidbody>().setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    auto& jump = jumper.AddComponent<HoleGroundJumpingEnemy>();
    jump.jumpInterval = 0.5f;
    // The first jump comes at about 0.5 s, so the body has risen for some 0.4 s and is above y 4,
    // clear of the 3 checked below.
    s.Seconds(0.9f);
    EXPECT_EQ(jump.jumps(), 1);
    EXPECT_TRUE(jump.isJumping);
    EXPECT_GT(jumper.transform().position().y, 3);
    // After 4 s the first flight has ended at about 2.5 s and a second jump has followed, but that
    // flight lasts another 2 s, which leaves no time for a third.
    s.Seconds(3.1f);
    EXPECT_EQ(jump.jumps(), c.jumps);
  }
}

TEST(GoodByeDeathPersonTest, ADeadEnemySlidesAwayAlongXAndALivingOneStays) {
  motion_test::MotionScene s;
  Enemy& enemy = s.MakeEnemy("Leaver", {0, 0, 3});
  auto& bye = s.Make("Bye").AddComponent<GoodByeDeathPerson>();
  bye.enemy = engine::Ref<engine::Object>(enemy);
  // The first second is the control: the component already runs, but a living enemy must not move.
  s.Seconds(1);
  EXPECT_NEAR(enemy.transform().position().x, 0, 1e-5f);
  enemy.Kill(Enemy::KillType::Punch, {}, {}, 0);
  s.Seconds(1);
  const engine::Vector3 after1 = enemy.transform().position();
  EXPECT_GT(after1.x, 1);
  EXPECT_NEAR(after1.z, 3, 1e-4f);
  s.Seconds(1);
  EXPECT_GT(enemy.transform().position().x, after1.x + 1) << "and keeps going";
  // The ragdoll's bodies are checked apart from the enemy's own transform, since moving one does
  // not by itself prove that the other moved.
  EXPECT_GT(enemy.ragdollRigidbodies[0]->position().x, 1) << "the ragdoll goes with it";
}
