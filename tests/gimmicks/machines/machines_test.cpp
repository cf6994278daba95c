// The machines on the fixed clock (frames and physics steps of 0.02 s): the belt pushes what lies
// on it, the press stamps on its beat, the carousel carries its riders and the fall wraps around.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/effects/markers.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "gimmicks/machines/machines.h"
#include "machine_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;

using machines_test::MachineScene;

}  // namespace

TEST(ConveyorTest, PushesWhatLiesOnItAlongItsAxisUpToTheDriveSpeed) {
  // The axis is the world direction in which each setting should push.
  struct Case {
    Conveyor::Direction direction;
    Vector3 axis;
  };
  const Case cases[] = {{Conveyor::Direction::Left, {-1, 0, 0}},
                        {Conveyor::Direction::Right, {1, 0, 0}},
                        {Conveyor::Direction::Forward, {0, 0, 1}},
                        {Conveyor::Direction::Backward, {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    MachineScene s;
    engine::GameObject& belt = s.Make("Belt");
    auto& beltBox = belt.AddComponent<engine::BoxCollider>();
    // The box reaches from y −1 to 0, so the crate centred at 0.5 lies on its top. At about 3
    // units a second for 2 s the crate stays far from the edge, 20 units out.
    beltBox.setSize({40, 1, 40});
    beltBox.setCenter({0, -0.5f, 0});
    auto& conveyor = belt.AddComponent<Conveyor>();
    conveyor.direction = c.direction;
    engine::GameObject& crate = s.Make("Crate", {0, 0.5f, 0});
    crate.AddComponent<engine::BoxCollider>();
    auto& body = crate.AddComponent<engine::Rigidbody>();
    // Without turning, the crate slides flat and its velocity shows the push alone.
    body.setConstraints(engine::RigidbodyConstraints::FreezeRotation);

    float fastest = 0;
    for (int i = 0; i < 100; ++i) {  // 2 s
      s.scene.Frame();
      // Projecting onto the axis lets one set of limits serve all four directions: (−3, 0, 0)
      // along (−1, 0, 0) gives 3. The peak is kept because an overshoot may be gone by the last
      // frame.
      fastest = std::max(fastest, engine::Vec3::Dot(body.velocity(), c.axis));
    }
    const float along = engine::Vec3::Dot(body.velocity(), c.axis);
    EXPECT_GE(along, 2.8f) << "rides at the drive speed";
    // A crate just under 3 can still receive one whole step of push, 50 × 0.02 = 1. The limit is
    // therefore 4, plus 0.05 for rounding and contact effects.
    EXPECT_LT(fastest, 3 + 50 * 0.02f + 0.05f) << "one step of push at most beyond it";
    EXPECT_GT(engine::Vec3::Dot(crate.transform().position(), c.axis), 3) << "it travelled that way";
    EXPECT_EQ(conveyor.CurrentSpeed(), 3);
  }
}

TEST(ConveyorTest, SwitchedOffItStillPushesAndReportsNoSpeedAndForgetsDestroyedBodies) {
  MachineScene s;
  engine::GameObject& belt = s.Make("Belt");
  // This box keeps its default centre, so its top is at 0.5 and the crate starts at y 1.
  belt.AddComponent<engine::BoxCollider>().setSize({40, 1, 40});
  auto& conveyor = belt.AddComponent<Conveyor>();
  conveyor.direction = Conveyor::Direction::Right;
  // The switch changes only the reported speed: CurrentSpeed gives 0 while the crate still gains
  // speed along +x.
  conveyor.IsOn = false;
  engine::GameObject& crate = s.Make("Crate", {0, 1, 0});
  crate.AddComponent<engine::BoxCollider>();
  auto& body = crate.AddComponent<engine::Rigidbody>();
  s.Seconds(1);
  EXPECT_EQ(conveyor.CurrentSpeed(), 0);
  EXPECT_GT(body.velocity().x, 1);
  // The crate is destroyed while it lies on the belt, so the belt's list has to lose it without an
  // ordinary departure. The crate and body references must not be used after this.
  s.scene.Destroy(crate);
  s.Seconds(0.1f);  // a destroyed rider is dropped, not touched
  EXPECT_TRUE(conveyor._rigidbodies.empty());
}

namespace {

// A press whose pusher rests at y 3, with an egg, an enemy body and their marks.
struct PressScene : MachineScene {
  // The reference members are bound in declaration order, each to an object made on the spot. Egg
  // and enemy wait at (9, 9, 9), away from every mark, so finding them at a mark proves that a
  // stamp put them there.
  Factory& press;
  engine::GameObject &pusher, &egg, &enemy, &spawnPos, &pusherPos, &endPos;
  PressScene()
      : press(Make("Press").AddComponent<Factory>()),
        pusher(Make("Pusher", {0, 3, 0})),
        egg(Make("Egg", {9, 9, 9})),
        enemy(Make("Enemy", {9, 9, 9})),
        spawnPos(Make("Spawn", {-2, 0, 0})),
        pusherPos(Make("Under", {0, 0, 0})),
        endPos(Make("End", {2, 0, 0})) {
    // The enemy has a kinematic body and the egg has none, so the press is tried on both kinds of
    // object.
    auto& body = enemy.AddComponent<engine::Rigidbody>();
    body.setIsKinematic(true);
    // A stamp takes the pusher from y 3 down to 3 − 2 = 1.
    press.distance = 2;
    press.pusher = engine::Ref<engine::GameObject>(pusher);
    press.egg = engine::Ref<engine::GameObject>(egg);
    press.enemy = engine::Ref<engine::GameObject>(enemy);
    press.spawnPos = engine::Ref<engine::GameObject>(spawnPos);
    press.pusherPos = engine::Ref<engine::GameObject>(pusherPos);
    press.endPos = engine::Ref<engine::GameObject>(endPos);
  }
};

}  // namespace

TEST(FactoryTest, WithDefaultTimingsStampsOnTheFirstFrameAndEveryOnePointTwoSeconds) {
  PressScene s;
  std::vector<float> stampTimes;
  int seen = 0;
  // Stamps fall due at about 0.02, 1.22, 2.42, 3.62, 4.82 and 6.02 s. Stopping just past 6.1
  // catches the sixth and stays well short of a seventh.
  while (s.scene.time().time() < 6.1f) {
    s.scene.Frame();
    // A stamp shows as a change in the counter, and its time is read after the frame that made it.
    // Times are thus whole frames, which is why the gaps below may be off by one frame of 0.02 s.
    if (s.press.stamps != seen) {
      seen = s.press.stamps;
      stampTimes.push_back(s.scene.time().time());
    }
  }
  ASSERT_EQ(stampTimes.size(), 6u);
  EXPECT_NEAR(s.press.interval, 1.2f, 1e-6f);
  EXPECT_NEAR(stampTimes[0], 0.02f, 1e-4f) << "the first frame";
  for (std::size_t i = 1; i < stampTimes.size(); ++i)
    EXPECT_NEAR(stampTimes[i] - stampTimes[i - 1], 1.2f, 0.021f) << "stamp " << i;
}

TEST(FactoryTest, OneStampLowersThePusherAndCarriesEggAndEnemyThroughTheirMarks) {
  PressScene s;
  s.scene.Frame();  // the stamp
  // The stamp frame itself places both: the egg at the spawn mark and the enemy under the pusher.
  // The journeys begin from there.
  machines_test::ExpectVectorNear(s.egg.transform().position(), {-2, 0, 0}, 1e-4f);
  machines_test::ExpectVectorNear(s.enemy.transform().position(), {0, 0, 0}, 1e-4f);
  // Each check comes one frame after its moment: tweens start on the frame after the stamp.
  s.Seconds(0.22f);  // down, while egg and enemy wait
  EXPECT_NEAR(s.pusher.transform().position().y, 1, 0.02f);
  EXPECT_NEAR(s.egg.transform().position().x, -2, 0.15f);
  s.Seconds(0.2f);  // wait1 over: the pusher has held, egg and enemy are over a third of the way on
  EXPECT_NEAR(s.pusher.transform().position().y, 1, 0.15f);
  // The egg sets off 0.2 s into the stamp and needs 0.6 s for 2 units. After 0.42 s it has
  // travelled for 0.22 s, which gives −2 + 2 × 0.22 / 0.6 = −1.27.
  EXPECT_NEAR(s.egg.transform().position().x, -2 + 2 * 0.22f / 0.6f, 0.1f);
  // This makes 0.82 s since the stamp, one frame past the 0.2 s wait and the 0.6 s journey.
  s.Seconds(0.4f);  // egg and enemy arrive
  machines_test::ExpectVectorNear(s.egg.transform().position(), {0, 0, 0}, 0.02f);
  machines_test::ExpectVectorNear(s.enemy.transform().position(), {2, 0, 0}, 0.02f);
  EXPECT_LT(s.pusher.transform().position().y, 3 - 0.1f) << "still rising";
  s.Seconds(0.2f);
  EXPECT_NEAR(s.pusher.transform().position().y, 3, 0.02f) << "back at rest";
}

TEST(FactoryTest, AKilledEnemyIsNotStampedOutAgain) {
  PressScene s;
  auto& foe = s.enemy.AddComponent<Enemy>();
  // The stamps come at 0.02 and 1.22 s, and the second journey ends near 2.04 s. At 2.1 s nothing
  // is moving and the third stamp, due at 2.42 s, is still ahead.
  s.Seconds(2.1f);  // two stamps, the second's travel over
  ASSERT_EQ(s.press.stamps, 2);
  foe.killed = true;
  s.enemy.transform().setPosition({5, 0, 5});
  // The body is moved along with the transform so that the two agree on the position. Otherwise a
  // physics step could work from the old place.
  s.enemy.GetComponent<engine::Rigidbody>()->setPosition({5, 0, 5});
  s.Seconds(1.2f);  // the third stamp and its travel
  EXPECT_EQ(s.press.stamps, 3);
  machines_test::ExpectVectorNear(s.enemy.transform().position(), {5, 0, 5}, 1e-4f);
  machines_test::ExpectVectorNear(s.egg.transform().position(), {0, 0, 0}, 0.05f);  // the egg still comes
}

TEST(FactoryTest, AnEmptyPusherIsReportedByPathAndFieldAndTheSceneGoesOn) {
  MachineScene s;
  auto& press = s.Make("Line").AddComponent<Factory>();
  // The recorder is in place before the first frame, when the press starts and reports its field.
  // The 100 frames that follow show that the error comes once and not every frame.
  engine::testing::LogRecorder log;
  s.Seconds(2);
  EXPECT_EQ(press.stamps, 0);
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Line: Factory.pusher: is not set"));
}

TEST(CarouselTest, TurnsItsWheelEveryFrameAndTheSeatedRiderFollows) {
  MachineScene s;
  engine::GameObject& wheel = s.Make("Wheel");
  auto& carousel = wheel.AddComponent<Carousel>();
  // The component turns the object named in this field, here its own. The seat is a child and
  // swings with it, while the rider is a separate root that only Sit can bring along.
  carousel.carousel = engine::Ref<engine::GameObject>(wheel);
  // A speed of 1 turns the wheel by one degree a frame, so 90 frames make the quarter turn.
  carousel.speed = 1;
  engine::GameObject& seat = s.scene.CreateGameObject("Seat", &wheel.transform());
  seat.transform().setLocalPosition({0, 0, 4});
  engine::GameObject& rider = s.Make("Rider");
  auto& body = rider.AddComponent<engine::Rigidbody>();
  body.setIsKinematic(true);
  auto& sit = rider.AddComponent<Sit>();
  sit.seat = engine::Ref<engine::GameObject>(seat);
  sit.rb = engine::Ref<engine::Rigidbody>(body);
  // The rider ends one unit above the seat, at (−4, 1, 0). An offset along y is unchanged by a
  // turn about y, so this case doesn't tell seat space from world space.
  sit.offset = {0, 1, 0};
  s.scene.RunFrames(90);  // −90° about y carries +z to −x
  machines_test::ExpectVectorNear(seat.transform().position(), {-4, 0, 0}, 1e-3f);
  machines_test::ExpectVectorNear(rider.transform().position(), {-4, 1, 0}, 1e-3f);
  machines_test::ExpectVectorNear(rider.transform().forward(), {-1, 0, 0}, 1e-3f);
}

TEST(LoopTest, AnObjectBelowTheFloorReappearsAtTheTopKeepingItsFall) {
  MachineScene s;
  engine::GameObject& faller = s.Make("Faller", {1, 10, 2});
  auto& body = faller.AddComponent<engine::Rigidbody>();
  faller.AddComponent<engine::SphereCollider>();
  auto& loop = faller.AddComponent<Loop>();
  // Once the object is below −5 it is put back at y 10, with x and z kept.
  loop.over = 10;
  loop.under = -5;
  float lowest = 100;
  int wraps = 0;
  float last = 10;
  for (int i = 0; i < 300; ++i) {
    s.scene.Frame();
    const float y = faller.transform().position().y;
    lowest = std::min(lowest, y);
    // A falling object only loses height, so a gain of more than 1 between two frames can only be
    // a wrap.
    if (y > last + 1) ++wraps;
    last = y;
  }
  EXPECT_GE(wraps, 2) << "it keeps falling through the same stretch";
  EXPECT_GT(lowest, -5.5f);
  EXPECT_LT(body.velocity().y, -5) << "the fall is not stopped by the wrap";
  EXPECT_NEAR(faller.transform().position().x, 1, 1e-4f);
}

TEST(CarTest, DrivingOffTheEdgeFiresTheBombOnceAsItSinksBelowTheMarkAndTheCarIsGone) {
  MachineScene s;
  // The event call below is found by the name Count, which the counter's registered type supplies.
  machines_test::RegisterCallCounter();
  engine::GameObject& road = s.Make("Road", {0, 0.5f, 0});  // its top at y 0.5
  auto& roadBox = road.AddComponent<engine::BoxCollider>();
  // The box spans y −0.5 to 0.5, so the car centred at y 1 starts on the road. From z 0 it needs 5
  // / 5 = 1 s, about 50 frames, to reach the edge.
  roadBox.setSize({4, 1, 10});  // the edge is at z 5
  roadBox.setCenter({0, -0.5f, 0});
  engine::GameObject& car = s.Make("Car", {0, 1, 0});
  car.AddComponent<engine::BoxCollider>();
  car.AddComponent<engine::Rigidbody>().setConstraints(engine::RigidbodyConstraints::FreezeRotation);
  auto& drive = car.AddComponent<Car>();
  drive.speed = 5;
  drive.offset = {0, 1, 0};
  engine::GameObject& rider = s.Make("Rider");
  rider.AddComponent<engine::Rigidbody>().setIsKinematic(true);
  drive.enemy = engine::Ref<engine::GameObject>(rider);
  engine::GameObject& bomb = s.Make("Bomb");
  auto& gimic = bomb.AddComponent<Gimic>();
  auto& counter = bomb.AddComponent<machines_test::CallCounter>();
  // The test stops here if the call can't be wired, since a count of 0 would then say nothing
  // about the bomb.
  ASSERT_TRUE(gimic.onGimic.AddCall(counter, "Count"));
  drive.bomb = engine::Ref<engine::GameObject>(bomb);

  // This reference turns false once the car is destroyed, while the plain one would dangle. The
  // loop therefore tests it before each use of the car.
  engine::Ref<engine::GameObject> carRef(car);
  float lowestWhileThere = 10;
  int frames = 0;
  for (; frames < 200 && carRef; ++frames) {
    lowestWhileThere = std::min(lowestWhileThere, car.transform().position().y);
    // The rider is held to the car only until the bomb has fired.
    if (counter.calls == 0) {
      EXPECT_NEAR(rider.transform().position().z, car.transform().position().z, 1e-3f) << "carried";
    }
    s.scene.Frame();
  }
  EXPECT_FALSE(carRef) << "destroyed";
  EXPECT_EQ(counter.calls, 1);
  EXPECT_GT(lowestWhileThere, 0.4f) << "the bomb went off as soon as it sank below 0.6";
  EXPECT_GT(frames, 45) << "it drove the 5 units to the edge first";
  // A further second shows that the event isn't raised again after the car has gone.
  s.Seconds(1);
  EXPECT_EQ(counter.calls, 1);
}
