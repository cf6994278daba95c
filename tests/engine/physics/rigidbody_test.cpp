// Rigid bodies: integration, forces, constraints, kinematic moves, transform sync.
#include "engine/core/layers.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using Bodies = PhysicsFixture;

TEST_F(Bodies, FallsUnderGravityAndWritesItsTransform) {
  GameObject& ball = Ball("Ball", {0, 10, 0}, 0.5f);
  // Fifty steps are one second, hence a speed of 9.81. The drop is about 5.003, against 4.905 from
  // g t² / 2, so the tolerance below is tight enough to tell this step order from the exact curve.
  Step(50);
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);
  // Semi-implicit Euler: y = y0 - g dt² (1 + 2 + ... + 50).
  EXPECT_NEAR(ball.transform().position().y, 10 - 9.81f * kStep * kStep * 1275, 1e-3f);
  EXPECT_NEAR(rb.position().y, ball.transform().position().y, 1e-5f);
}

TEST_F(Bodies, TheFrameLoopStepsTheWorld) {
  GameObject& ball = Ball("Ball", {0, 10, 0}, 0.5f);
  scene.RunFrames(60);  // 1 s of 1/60 frames: 50 fixed steps
  // One step changes the speed by about 0.196, so a tolerance of 0.05 still catches a single step
  // too many or too few.
  EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().y, -9.81f, 0.05f);
}

TEST_F(Bodies, ForceModes) {
  world.setGravity({0, 0, 0});
  // Force and Acceleration act over the step and are scaled by 0.02, while Force and Impulse are
  // divided by the mass. That gives 0.1, 0.2, 5 and 10 in the order of the rows.
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one step, mass 2, push 10
  } cases[] = {{ForceMode::Force, 10.0f / 2 * kStep},
               {ForceMode::Acceleration, 10 * kStep},
               {ForceMode::Impulse, 10.0f / 2},
               {ForceMode::VelocityChange, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject& box = Box("Box", {0, 0, 0}, {1, 1, 1}, 2);
    Rigidbody& rb = *box.GetComponent<Rigidbody>();
    rb.AddForce({10, 0, 0}, c.mode);
    Step(1);
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f);
    Step(1);
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << "forces last one step";
    // The next row builds its box in the same place, so this one has to be gone at once or the two
    // would push each other apart.
    scene.DestroyImmediate(box);
  }
}

TEST_F(Bodies, ExplosionForceDirectionAndFalloff) {
  world.setGravity({0, 0, 0});
  // The push falls off in a straight line, 100 × (1 - d / 4): 75 at distance 1, 50 at 2 and 25 at
  // 3. In the last row the upwards value of 1 tilts the direction as if the centre were 1 lower,
  // but the strength still comes from the true distance of 2.
  struct Case {
    Vector3 at;
    float upwards;
    Vector3 expectedVelocity;  // impulse 100 on mass 1, radius 4
  } cases[] = {
      {{1, 0, 0}, 0, {75, 0, 0}},
      {{0, 0, -2}, 0, {0, 0, -50}},
      {{0, 3, 0}, 0, {0, 25, 0}},
      {{5, 0, 0}, 0, {0, 0, 0}},  // beyond the radius
      {{2, 0, 0}, 1, Vector3(2, 1, 0) / std::sqrt(5.0f) * 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.at.x) + "," + ::testing::PrintToString(c.at.y) + "," +
                 ::testing::PrintToString(c.at.z));
    GameObject& ball = Ball("Ball", c.at, 0.1f);
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    rb.AddExplosionForce(100, {0, 0, 0}, 4, c.upwards, ForceMode::Impulse);
    // No step is taken before this check, so the impulse has to show in the velocity straight
    // away.
    EXPECT_NEAR(Vec3::Distance(rb.velocity(), c.expectedVelocity), 0, 1e-3f);
    scene.DestroyImmediate(ball);
  }
  GameObject& far = Ball("Far", {100, 0, 0}, 0.1f);
  far.GetComponent<Rigidbody>()->AddExplosionForce(10, {0, 0, 0}, 0, 0, ForceMode::Impulse);
  EXPECT_NEAR(far.GetComponent<Rigidbody>()->velocity().x, 10, 1e-4f) << "radius 0: full force at any distance";
}

TEST_F(Bodies, ConstraintsKeepTheirAxes) {
  struct Case {
    const char* name;
    RigidbodyConstraints constraints;
    bool keepX, keepY, keepZ, keepRotation;
  } cases[] = {
      {"none", RigidbodyConstraints::None, false, false, false, false},
      {"position y", RigidbodyConstraints::FreezePositionY, false, true, false, false},
      {"position x and z", RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ, true, false,
       true, false},
      {"rotation", RigidbodyConstraints::FreezeRotation, false, false, false, true},
      {"all", RigidbodyConstraints::FreezeAll, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& box = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    Rigidbody& rb = *box.GetComponent<Rigidbody>();
    rb.setConstraints(c.constraints);
    // A hit off the centre pushes along every axis and spins the box.
    rb.AddForceAtPosition({3, 2, -4}, {0.4f, 5.5f, 0.3f}, ForceMode::Impulse);
    // In these 0.4 s the upward impulse of 2 lifts a free box 0.8 m and gravity takes back about
    // 0.82 m, so it ends only some 2 cm below 5. Keep that near balance in mind when changing the
    // impulse or the step count.
    Step(20);
    const Vector3 p = box.transform().position();
    // The comparison is exact: a frozen axis may not drift even by a rounding error, and a free
    // axis must have moved.
    EXPECT_EQ(c.keepX, p.x == 0) << p.x;
    EXPECT_EQ(c.keepY, p.y == 5) << p.y;
    EXPECT_EQ(c.keepZ, p.z == 0) << p.z;
    EXPECT_EQ(c.keepRotation, Quat::Angle(box.transform().rotation(), kQuaternionIdentity) < 1e-3f);
    scene.DestroyImmediate(box);
  }
}

TEST_F(Bodies, KinematicMovePositionPushesABox) {
  Floor();
  GameObject& box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  GameObject& pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 1);
  Rigidbody& kin = *pusher.GetComponent<Rigidbody>();
  kin.setIsKinematic(true);
  Step(5);
  for (int i = 1; i <= 60; ++i) {
    // The target moves 0.05 per step, which over 0.02 s is the 2.5 checked below. It is worked out
    // from i, not added up, so rounding does not build up on the way to -2 + 3 = 1.
    kin.MovePosition({-2 + 0.05f * static_cast<float>(i), 0.5f, 0});
    Step(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 1, 1e-4f) << "the kinematic body ends at its target";
  // With the pusher at x 1 and two half widths of 0.5, the box's centre must be at about 2 or
  // beyond. The slack of 0.1 allows for a small overlap.
  EXPECT_GT(box.transform().position().x, 1.9f) << "the box was pushed ahead";
  EXPECT_NEAR(kin.velocity().x, 2.5f, 0.05f) << "the sweep's velocity";
}

TEST_F(Bodies, MovingTheTransformTeleportsAndKeepsVelocity) {
  world.setGravity({0, 0, 0});
  GameObject& ball = Ball("Ball", {0, 0, 0}, 0.5f);
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  rb.setVelocity({1, 0, 0});
  Step(1);
  // The move happens between two steps. The next step must start from x 10 and add only 1 × 0.02,
  // without reading the jump of almost 10 as speed.
  ball.transform().setPosition({10, 0, 0});
  Step(1);
  EXPECT_NEAR(ball.transform().position().x, 10 + kStep, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
}

TEST_F(Bodies, DragAndMaxAngularVelocity) {
  world.setGravity({0, 0, 0});
  GameObject& ball = Ball("Ball", {0, 0, 0}, 0.5f);
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  rb.setDrag(1);
  rb.setVelocity({10, 0, 0});
  Step(1);
  EXPECT_NEAR(rb.velocity().x, 10 / (1 + kStep), 1e-3f) << "drag scales by 1 / (1 + drag dt) a step";
  // Without this, angular drag would slow the spin during the step below and the check for 20
  // would miss.
  rb.setAngularDrag(0);
  rb.setAngularVelocity({0, 100, 0});
  // The clamp applies as soon as the value is set, since no step has run yet.
  EXPECT_NEAR(rb.angularVelocity().y, 7, 1e-4f) << "clamped to the default maximum";
  rb.setMaxAngularVelocity(50);
  rb.setAngularVelocity({0, 20, 0});
  Step(1);
  EXPECT_NEAR(rb.angularVelocity().y, 20, 1e-3f);
}

TEST_F(Bodies, CenterOfMassFollowsTheColliders) {
  GameObject& body = scene.CreateGameObject("Body");
  body.transform().setPosition({0, 5, 0});
  Box("A", {1, 5, 0}, {1, 1, 1}, 0, &body.transform());
  Box("B", {3, 5, 0}, {1, 1, 1}, 0, &body.transform());
  Rigidbody& rb = body.AddComponent<Rigidbody>();
  // Two equal boxes at world x 1 and 3 balance at x 2. The body sits at (0, 5, 0), so in its own
  // space the centre is (2, 0, 0).
  EXPECT_NEAR(Vec3::Distance(rb.centerOfMass(), {2, 0, 0}), 0, 1e-5f);
  EXPECT_NEAR(Vec3::Distance(rb.worldCenterOfMass(), {2, 5, 0}), 0, 1e-5f);
  // A centre set by hand replaces the one worked out from the colliders.
  rb.setCenterOfMass({0, 0, 0});
  EXPECT_NEAR(Vec3::Distance(rb.worldCenterOfMass(), {0, 5, 0}), 0, 1e-5f);
  EXPECT_NEAR(Vec3::Distance(rb.position(), {0, 5, 0}), 0, 1e-5f) << "the body's pose is its object's origin";
}

TEST_F(Bodies, SettledBodiesSleepAndWakeWhenDisturbed) {
  // A box dropped 0.1 m settles at once; it sleeps once it has stayed still for the sleep time.
  struct Case {
    float sleepTime;
    int stepsStill;  // after landing
    bool asleep;
  } cases[] = {{0.4f, 10, false}, {0.4f, 40, true}, {1.5f, 40, false}, {1.5f, 100, true}, {0, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("sleep time " + std::to_string(c.sleepTime) + ", " + std::to_string(c.stepsStill) + " steps");
    Scene local;
    PhysicsWorld& w = local.AddSystem<PhysicsWorld>(local);
    // A time of 0.4 s is 20 steps, so 10 still steps are too few and 40 are enough. For 1.5 s it
    // is 75 steps, between 40 and 100. A time of 0 turns sleeping off, so even 300 steps leave the
    // box awake.
    w.setSleepTime(c.sleepTime);
    GameObject& floor = local.CreateGameObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().setSize({10, 1, 10});
    GameObject& box = local.CreateGameObject("Box");
    box.transform().setPosition({0, 0.35f, 0});
    box.AddComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    Rigidbody& rb = box.AddComponent<Rigidbody>();
    // The ten extra steps cover the fall: 0.1 m takes about seven of them.
    for (int i = 0; i < 10 + c.stepsStill; ++i) w.Simulate(kStep);
    EXPECT_EQ(rb.IsSleeping(), c.asleep);
    EXPECT_NEAR(box.transform().position().y, 0.25f, 0.02f) << "resting on the floor";
  }
}

TEST_F(Bodies, ASleepingBodyWakesForForcesAndHits) {
  struct Case {
    const char* name;
    void (*disturb)(PhysicsFixture&, Rigidbody&, Vector3 at);
  } cases[] = {
      {"force", [](PhysicsFixture&, Rigidbody& rb, Vector3) { rb.AddForce({0, 0, 5}, ForceMode::VelocityChange); }},
      {"thrown ball",
       [](PhysicsFixture& f, Rigidbody&, Vector3 at) {
         // The gap between the surfaces is 1.5 - 0.25 - 0.2 = 1.05 m, which takes about nine steps
         // at 6 m/s, well within the 30 steps that follow.
         f.Ball("Ball", at + Vector3(-1.5f, 0.1f, 0), 0.2f, 5).GetComponent<Rigidbody>()->setVelocity({6, 0, 0});
       }},
      {"kinematic push",
       [](PhysicsFixture& f, Rigidbody&, Vector3 at) {
         Rigidbody& k = *f.Box("Pusher", at + Vector3(-1, 0, 0), {0.5f, 0.5f, 0.5f}).GetComponent<Rigidbody>();
         k.setIsKinematic(true);
         // The pusher goes from 1 m left of the box to 0.5 m right of where it stood. The faces
         // meet after 0.5 m, at i = 10, and the rest of the way shoves the sleeping box along.
         for (int i = 1; i <= 30; ++i) {
           k.MovePosition(at + Vector3(-1 + 0.05f * static_cast<float>(i), 0, 0));
           // Each target needs its own step. Setting all of them first would leave only a single
           // long move.
           f.Step();
         }
       }},
  };
  Floor();
  float x = -15;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 10;  // each case on its own spot of the floor
    GameObject& box = Box("Box", {x, 0.35f, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody& rb = *box.GetComponent<Rigidbody>();
    Step(60);
    // If the box were still awake here, its movement later would prove nothing about waking.
    ASSERT_TRUE(rb.IsSleeping());
    const Vector3 before = box.transform().position();
    // The box starts at y 0.35 but rests at 0.25, half its height, so that is the centre the
    // disturbance aims from.
    c.disturb(*this, rb, {x, 0.25f, 0});
    Step(30);
    EXPECT_GT(Vec3::Distance(box.transform().position(), before), 0.05f) << "it moved";
  }
}

TEST_F(Bodies, ASleepingBodyFallsWhenItsSupportGoes) {
  struct Case {
    const char* name;
    float shelfMass;  // 0: static
    void (*remove)(Scene&, GameObject& shelf);
  } cases[] = {
      {"static shelf destroyed", 0, [](Scene& s, GameObject& shelf) { s.Destroy(shelf); }},
      {"static shelf's collider disabled", 0,
       [](Scene&, GameObject& shelf) { shelf.GetComponent<Collider>()->setEnabled(false); }},
      {"resting box below destroyed", 1, [](Scene& s, GameObject& shelf) { s.Destroy(shelf); }},
      {"resting box below loses its collider", 1,
       [](Scene& s, GameObject& shelf) { s.Destroy(*shelf.GetComponent<Collider>()); }},
  };
  Floor();
  float x = -15;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The spots are x -7, 1, 9 and 17. The last shelf ends at x 18, still on the floor, which ends
    // at 20.
    x += 8;
    // The shelf's top is at y 1 and the box starts 0.05 above it, so the box comes to rest with
    // its centre at 1.25.
    GameObject& shelf = Box("Shelf", {x, 0.5f, 0}, {2, 1, 2}, c.shelfMass);
    GameObject& box = Box("Box", {x, 1.3f, 0}, {0.5f, 0.5f, 0.5f});
    Step(60);
    ASSERT_TRUE(box.GetComponent<Rigidbody>()->IsSleeping());
    c.remove(scene, shelf);
    // Destroy leaves the removal to the scene's frame, and Step does not run one.
    scene.Frame();
    Step(40);
    // A drop of 1 m takes about 23 steps, so 40 are enough. On the floor the centre is at 0.25,
    // just under this limit, while a box still asleep in mid-air would be at 1.25.
    EXPECT_LT(box.transform().position().y, 0.3f) << "it fell to the floor";
  }
}

}  // namespace
}  // namespace physics_test
