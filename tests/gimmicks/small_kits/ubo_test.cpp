// The Ubo kit: a driver's death sets the car off along x only, once; a death shows its object; the
// rotators turn by body or by transform; a frozen pile lets go.
#include <gtest/gtest.h>

#include "engine/core/debug.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gimmicks/small_kits/ubo.h"
#include "small_kits_scene.h"
#include "tests/gimmicks/reactions/reaction_scene.h"
#include "tests/support/log_recorder.h"

TEST(EnemyDeadCarEventTest, TheDriversDeathPushesTheCarAlongXOnlyAndSaysSoOnce) {
  reactions_test::ReactionScene s;
  // This scene is not the small kits' own, so the test registers the kit's types itself.
  RegisterSmallKitsTypes();
  s.world.setGravity({0, -9.81f, 0});
  engine::testing::LogRecorder log;
  engine::GameObject& car = s.scene.CreateGameObject("Car");
  car.transform().setPosition({0, 5, 0});
  car.AddComponent<engine::BoxCollider>();
  auto& carBody = car.AddComponent<engine::Rigidbody>();
  carBody.setUseGravity(false);
  auto& events = car.AddComponent<Ubo::GimicEvents>();
  events.targetObj = engine::Ref<engine::GameObject>(car);
  events.force = {20, 5, 5};
  Enemy& driver = s.MakeEnemy("Driver", {0, 0, 8});
  auto& onDeath = driver.gameObject().AddComponent<Ubo::EnemyDeadCarEvent>();
  // The death travels from the driver's component through this reference to the events on the car,
  // which push the body named by targetObj.
  onDeath.GE = engine::Ref<engine::Object>(events);
  auto& show = driver.gameObject().AddComponent<Ubo::EnemyDeadEvent>();
  engine::GameObject& banner = s.scene.CreateGameObject("Banner");
  banner.SetActive(false);
  show.targetObj = engine::Ref<engine::GameObject>(banner);

  // The condition is never true, so all 30 frames are run.
  s.RunUntil([] { return false; }, 30);
  EXPECT_NEAR(carBody.velocity().x, 0, 1e-5f) << "parked while the driver lives";
  EXPECT_FALSE(banner.activeSelf());
  driver.Kill(Enemy::KillType::Punch, {}, {}, 0);
  s.RunUntil([] { return false; }, 50);  // 1 s of a 20 N push on 1 kg
  EXPECT_TRUE(events.isForce);
  // 20 N on 1 kg for 1 s gives 20 m/s. Each step adds 0.4, so the tolerance of 1 lets the push
  // begin up to two steps late.
  EXPECT_NEAR(carBody.velocity().x, 20, 1);
  // The force has 5 on both y and z, so a body free on those axes would be near 5 m/s by now.
  EXPECT_NEAR(carBody.velocity().y, 0, 1e-3f) << "y and z are frozen";
  EXPECT_NEAR(carBody.velocity().z, 0, 1e-3f);
  EXPECT_TRUE(banner.activeSelf());
  int said = 0;
  // The push lasts many frames, so a message sent with each step would be counted dozens of times.
  for (const auto& e : log.entries()) said += e.message == "hassinn";
  EXPECT_EQ(said, 1);
}

TEST(RotateControllerTest, TurnsAboutItsOwnAxesByBodyOnThePhysicsStepOrByTransformEachFrame) {
  for (bool physics : {true, false}) {
    SCOPED_TRACE(physics);
    small_kits_test::SmallKitsScene s;
    engine::GameObject& mill = s.Make("Mill");
    mill.transform().setRotation(engine::Quat::Euler(90, 0, 0));  // its own z now points down
    if (physics) mill.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    auto& r = mill.AddComponent<Ubo::RotateController>();
    r.isPysics = physics;
    r.rotateZ = 90;
    s.Seconds(1);
    EXPECT_EQ(r.rotVelocity, (engine::Vector3{0, 0, 90}));
    // The turn is multiplied on the right, which applies it about the mill's own z. On the left it
    // would turn about the world's z and end elsewhere.
    const engine::Quaternion expected = engine::Quat::Euler(90, 0, 0) * engine::Quat::Euler(0, 0, 90);
    // One step turns 90 * 0.02 = 1.8 degrees, so the tolerance allows the count to be one step
    // out.
    EXPECT_LT(engine::Quat::Angle(mill.transform().rotation(), expected), 2.0f);
  }
}

TEST(CocoSpreadTest, SpreadFreesAFrozenBodyToFall) {
  small_kits_test::SmallKitsScene s;
  engine::GameObject& nut = s.Make("Coconut", {0, 5, 0});
  nut.AddComponent<engine::SphereCollider>();
  auto& body = nut.AddComponent<engine::Rigidbody>();
  body.setConstraints(engine::RigidbodyConstraints::FreezeAll);
  auto& spread = nut.AddComponent<Ubo::CocoSpread>();
  s.Seconds(0.5f);
  // Half a second under gravity without moving shows that the constraints hold the nut, so the
  // later fall is due to Spread.
  EXPECT_NEAR(nut.transform().position().y, 5, 1e-4f);
  spread.Spread();
  s.Seconds(0.5f);
  // Free fall at 9.81 m/s² for 0.5 s drops about 1.2 units, to roughly 3.8, well below the limit.
  EXPECT_LT(nut.transform().position().y, 4.5f);
}
