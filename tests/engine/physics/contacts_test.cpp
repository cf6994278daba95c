// Contact and trigger callbacks: order, records, and how removal ends contacts.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/log_recorder.h"

namespace physics_test {
namespace {

using Contacts = PhysicsFixture;

// Fold merges the repeated stays, so the expected lists do not depend on how many steps the ball
// spent on the floor.
TEST_F(Contacts, EnterStayExitInOrderLowerSideFirst) {
  GameObject& floor = Floor();
  GameObject& ball = Ball("Ball", {0, 0.6f, 0}, 0.5f);
  Listen(floor, "Floor");
  Listen(ball, "Ball");
  Step(30);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "Floor.OnCollisionEnter(Ball)") << "the collider that joined first is delivered first";
  EXPECT_EQ(log[1], "Ball.OnCollisionEnter(Floor)");
  ball.transform().setPosition({0, 5, 0});  // lifted away: teleports the body
  // Two steps are enough to notice the separation and far too few for the ball to fall back from y
  // 5, so no second enter can follow the exit.
  Step(2);
  EXPECT_EQ(Fold(Only("Ball.")), (std::vector<std::string>{"Ball.OnCollisionEnter(Floor)", "Ball.OnCollisionStay(Floor)",
                                                           "Ball.OnCollisionExit(Floor)"}));
  EXPECT_EQ(Fold(Only("Floor.")), (std::vector<std::string>{"Floor.OnCollisionEnter(Ball)", "Floor.OnCollisionStay(Ball)",
                                                            "Floor.OnCollisionExit(Ball)"}));
}

TEST_F(Contacts, ContactRecordOfAKnownCollision) {
  // Gravity off: the ball flies at 5 m/s into a wall; the record holds the approach velocity.
  world.setGravity({0, 0, 0});
  struct Case {
    const char* name;
    float wallMass;  // 0: static
  } cases[] = {{"static wall", 0}, {"resting box", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The wall's near face is at x 1.5, so the ball touches it with its centre at 1.25, after
    // about 13 of the 30 steps.
    GameObject& wall = Box("Wall", {2, 0, 0}, {1, 4, 4}, c.wallMass);
    GameObject& ball = Ball("Ball", {0, 0, 0}, 0.25f);
    ball.GetComponent<Rigidbody>()->setVelocity({5, 0, 0});
    ContactLog& ballLog = Listen(ball, "Ball");
    ContactLog& wallLog = Listen(wall, "Wall");
    Step(30);
    ASSERT_EQ(ballLog.enters.size(), 1u);
    ASSERT_EQ(wallLog.enters.size(), 1u);
    const Collision& hit = ballLog.enters[0];
    EXPECT_EQ(hit.gameObject, &wall);
    EXPECT_EQ(hit.collider, wall.GetComponent<Collider>());
    // The expected body is read from the wall itself, so one line serves both the static wall and
    // the box with a body.
    EXPECT_EQ(hit.rigidbody, wall.GetComponent<Rigidbody>());
    // The wall stands still before the hit: 0 - 5 = -5 seen from the ball, and 5 - 0 = 5 seen from
    // the wall.
    EXPECT_NEAR(hit.relativeVelocity.x, -5, 1e-3f) << "the other's velocity minus this side's";
    EXPECT_NEAR(hit.relativeVelocity.y, 0, 1e-4f);
    EXPECT_NEAR(wallLog.enters[0].relativeVelocity.x, 5, 1e-3f);
    ASSERT_FALSE(ballLog.firstNormals.empty());
    EXPECT_NEAR(ballLog.firstNormals[0].x, -1, 1e-3f) << "normals point from the other side to this one";
    EXPECT_NEAR(wallLog.firstNormals[0].x, 1, 1e-3f);
    // The contact lies on the wall's face at 1.5; the tolerance is half a step's travel.
    EXPECT_NEAR(ballLog.firstPoints[0].x, 1.5f, 0.05f) << "the ball moves 0.1 m a step";
    EXPECT_GT(-hit.impulse.x, 0) << "the wall pushed the ball back";
    EXPECT_NEAR(hit.impulse.x, -wallLog.enters[0].impulse.x, 1e-4f);
    // Both objects go before the next case, which builds its own pair in the same place. The logs
    // and the hit record belong to them, so everything has to be read above this point.
    scene.DestroyImmediate(wall);
    scene.DestroyImmediate(ball);
    Step(1);
  }
}

TEST_F(Contacts, TriggerEnterStayExit) {
  world.setGravity({0, 0, 0});
  GameObject& zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, 0);
  zone.GetComponent<Collider>()->setIsTrigger(true);
  // It spans y 0.3 to 0.5, inside the zone but clear of the ball, which spans -0.2 to 0.2. Any
  // entry it logged could therefore come only from the zone.
  GameObject& wallInZone = Box("StaticInside", {0, 0.4f, 0}, {0.2f, 0.2f, 0.2f}, 0);  // above the ball's path
  GameObject& ball = Ball("Ball", {-2, 0, 0}, 0.2f);
  ball.GetComponent<Rigidbody>()->setVelocity({4, 0, 0});
  Listen(zone, "Zone");
  Listen(ball, "Ball");
  Listen(wallInZone, "StaticInside");
  // At 4 m/s, 60 steps of 0.02 s carry the ball 4.8 m, from x -2 to about 2.8, so it enters and
  // leaves the zone within the run.
  Step(60);
  EXPECT_EQ(Fold(Only("Zone.")), (std::vector<std::string>{"Zone.OnTriggerEnter(Ball)", "Zone.OnTriggerStay(Ball)",
                                                           "Zone.OnTriggerExit(Ball)"}))
      << "a static collider in a static trigger reports nothing";
  EXPECT_EQ(Fold(Only("Ball.")).front(), "Ball.OnTriggerEnter(Zone)");
  EXPECT_GT(ball.transform().position().x, 2) << "a trigger does not stop a body";
  EXPECT_TRUE(Only("StaticInside.").empty());
}

// The sensor reaches 0.6 ahead of the probe's centre and the probe's own sphere only 0.1. The
// target's face at x 2.75 therefore meets the sensor when the probe is at 2.15, well before the
// solid hit at 2.65.
TEST_F(Contacts, TriggerOnAMovingBodyFollowsIt) {
  world.setGravity({0, 0, 0});
  Box("Target", {3, 0, 0}, {0.5f, 0.5f, 0.5f}, 0);
  GameObject& probe = Ball("Probe", {0, 0, 0}, 0.1f);
  GameObject& sensor = scene.CreateGameObject("Sensor", &probe.transform());
  sensor.AddComponent<SphereCollider>().setRadius(0.6f);
  sensor.GetComponent<SphereCollider>()->setIsTrigger(true);
  // The sensor has no body of its own, so its collider belongs to the nearest body above it.
  EXPECT_EQ(sensor.GetComponent<Collider>()->attachedRigidbody(), probe.GetComponent<Rigidbody>());
  Listen(probe, "Probe");  // the body's object hears its child trigger
  probe.GetComponent<Rigidbody>()->setVelocity({3, 0, 0});
  Step(60);
  auto entries = Fold(Only("Probe."));
  ASSERT_FALSE(entries.empty());
  // The sensor overlaps the probe's own sphere from the start, yet the first entry is the target:
  // colliders of one body do not report each other.
  EXPECT_EQ(entries.front(), "Probe.OnTriggerEnter(Target)");
}

// One way of taking the ball out of a contact, with the exits that must follow. The ball hears its
// own exit only while its object is alive and active: disabling a component leaves its listener
// reachable, while destroying or deactivating the object does not.
struct Removal {
  const char* name;
  void (*remove)(Scene&, GameObject& ball);
  const char* floorSees;
  bool ballSeesExit;
};

TEST_F(Contacts, RemovingASideEndsItsContactsWithExit) {
  // A destroyed ball is reported as null because it is gone by the time the exit is delivered; a
  // deactivated one still exists and keeps its name.
  const Removal cases[] = {
      {"destroyed", [](Scene& s, GameObject& b) { s.DestroyImmediate(b); }, "Floor.OnCollisionExit(null)", false},
      {"deactivated", [](Scene&, GameObject& b) { b.SetActive(false); }, "Floor.OnCollisionExit(Ball)", false},
      {"collider disabled", [](Scene&, GameObject& b) { b.GetComponent<Collider>()->setEnabled(false); },
       "Floor.OnCollisionExit(Ball)", true},
      {"body disabled", [](Scene&, GameObject& b) { b.GetComponent<Rigidbody>()->setEnabled(false); },
       "Floor.OnCollisionExit(Ball)", true},
  };
  for (const Removal& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own scene, world and entry list, so a ball removed in one way cannot
    // affect the next case.
    Scene local;
    std::vector<std::string> entries;
    PhysicsWorld& w = local.AddSystem<PhysicsWorld>(local);
    GameObject& floor = local.CreateGameObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().setSize({10, 1, 10});
    floor.AddComponent<ContactLog>(entries, "Floor");
    GameObject& ball = local.CreateGameObject("Ball");
    // The floor's top is at y 0 and the radius is 0.5, so the ball starts exactly at rest height.
    ball.transform().setPosition({0, 0.5f, 0});
    ball.AddComponent<SphereCollider>().setRadius(0.5f);
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<ContactLog>(entries, "Ball");
    for (int i = 0; i < 10; ++i) w.Simulate(kStep);
    // Proves that the contact is live before the removal; without it, a missing exit could simply
    // mean that the two never touched.
    ASSERT_EQ(entries.back(), "Ball.OnCollisionStay(Floor)");
    entries.clear();
    c.remove(local, ball);
    // Several steps are run and the whole list is compared, so a repeated exit, a late stay or a
    // fresh enter fails the test as well.
    for (int i = 0; i < 5; ++i) w.Simulate(kStep);
    std::vector<std::string> expected{c.floorSees};
    if (c.ballSeesExit) expected.push_back("Ball.OnCollisionExit(Floor)");
    EXPECT_EQ(entries, expected) << "one exit, then nothing (a collider left without its body is static)";
  }
}

// A listener that fails on each enter and ignores stays and exits.
class Thrower : public Component, public CollisionListener {
 public:
  void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
};

TEST_F(Contacts, ExceptionsAreLoggedAndDeliveryGoesOn) {
  engine::testing::LogRecorder logs;
  Floor();
  GameObject& ball = Ball("Ball", {0, 0.55f, 0}, 0.5f);
  // Added ahead of the recording listener on the same object, so the exception is thrown before
  // that listener's turn comes.
  ball.AddComponent<Thrower>();
  Listen(ball, "Ball");
  std::vector<std::string> reported;
  scene.onCallbackException = [&](const std::string& where) { reported.push_back(where); };
  Step(10);
  EXPECT_TRUE(logs.contains(LogType::Exception, "boom"));
  // Only the enter throws, so the stays of the remaining steps add no further reports.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("OnCollisionEnter on 'Ball'"), std::string::npos) << reported[0];
  EXPECT_EQ(Only("Ball.").front(), "Ball.OnCollisionEnter(Floor)") << "the next listener still hears it";
}

TEST_F(Contacts, CompoundChildCollidersReportThemselves) {
  Floor();
  GameObject& body = scene.CreateGameObject("Body");
  body.transform().setPosition({0, 1, 0});
  // Mass 0 leaves the boxes without bodies of their own. They exist before the parent's Rigidbody
  // is added and must still attach to it. Left sits 0.5 lower than Right, so it is the first to
  // reach the floor.
  GameObject& left = Box("Left", {-1, 1, 0}, {0.5f, 0.5f, 0.5f}, 0, &body.transform());
  Box("Right", {1, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, 0, &body.transform());
  body.AddComponent<Rigidbody>();
  EXPECT_EQ(left.GetComponent<Collider>()->attachedRigidbody(), body.GetComponent<Rigidbody>());
  Listen(body, "Body");
  Listen(left, "Left");
  Step(40);
  auto entries = Fold(log);
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0], "Left.OnCollisionEnter(Floor)") << "the collider's object first, then the body's";
  EXPECT_EQ(entries[1], "Body.OnCollisionEnter(Floor)");
}

// Counts the stays it hears and the points the last one carried.
struct StayCounter : Component, CollisionListener {
  // The stays add up, while points is overwritten at each one.
  int stays = 0, points = 0;
  void OnCollisionStay(const Collision& c) override {
    ++stays;
    points = c.contactCount();
  }
};

TEST_F(Contacts, AListenerAddedToASettledContactHearsItsStays) {
  // Nobody listened while the box settled (and fell asleep); the pair must still be heard, with its
  // points, once a listener appears, on the collider's object or on its body's object above it.
  for (bool onBody : {false, true}) {
    SCOPED_TRACE(onBody ? "listener on the body's object" : "listener on the collider's object");
    Scene local;
    PhysicsWorld& w = local.AddSystem<PhysicsWorld>(local);
    GameObject& floor = local.CreateGameObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().setSize({10, 1, 10});
    GameObject& body = local.CreateGameObject("Body");
    // The box's half height is 0.25, so its bottom starts 0.05 above the floor and it has two
    // simulated seconds to drop, settle and sleep.
    body.transform().setPosition({0, 0.3f, 0});
    GameObject& shape = local.CreateGameObject("Shape", &body.transform());
    shape.transform().setLocalPosition({0.2f, 0, 0});
    shape.AddComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    Rigidbody& rb = body.AddComponent<Rigidbody>();
    for (int i = 0; i < 100; ++i) w.Simulate(kStep);
    EXPECT_TRUE(rb.IsSleeping());
    // The listener arrives after the pair's enter has passed unheard, so it can only learn of the
    // contact through stays.
    StayCounter& counter = (onBody ? body : shape).AddComponent<StayCounter>();
    for (int i = 0; i < 3; ++i) w.Simulate(kStep);
    // Exactly one stay a step, starting with the first step after the listener was added, although
    // the body sleeps.
    EXPECT_EQ(counter.stays, 3);
    EXPECT_GE(counter.points, 3) << "a box resting flat touches at its corners";
  }
}

// Keeps what every stay said: where its points lay, how hard the pair pressed, how fast it closed.
struct StayRecorder : Component, CollisionListener {
  // Holds its own copies, so later steps cannot change what an earlier stay reported.
  struct Stay {
    std::vector<Vector3> points;
    float impulse = 0;
    float closing = 0;
  };
  std::vector<Stay> stays;
  void OnCollisionStay(const Collision& c) override {
    Stay s;
    for (int i = 0; i < c.contactCount(); ++i) s.points.push_back(c.GetContact(i).point);
    s.impulse = Vec3::Magnitude(c.impulse);
    s.closing = Vec3::Magnitude(c.relativeVelocity);
    stays.push_back(s);
  }
};

TEST_F(Contacts, SleepingContactsKeepTheirOwnPointsStepAfterStep) {
  // Three boxes fall asleep on one floor; the middle one has no listener. A ball dropped next to
  // them then bounces and rolls, heard, so the pairs' points move around in the world's buffers.
  Floor();
  const float xs[] = {-2, 0, 2};
  // Index 1 stays null because the middle box gets no recorder, so loops over this array must skip
  // it.
  StayRecorder* recorders[3] = {};
  Rigidbody* bodies[3] = {};
  for (int i = 0; i < 3; ++i) {
    GameObject& box = Box("Box" + std::to_string(i), {xs[i], 0.3f, 0}, {0.5f, 0.5f, 0.5f});
    bodies[i] = box.GetComponent<Rigidbody>();
    if (i != 1) recorders[i] = &box.AddComponent<StayRecorder>();
  }
  Step(100);
  for (Rigidbody* rb : bodies) ASSERT_TRUE(rb->IsSleeping());
  // Stays heard while the boxes settled had changing values. Clearing them here makes the later
  // count equal the 30 steps run below.
  for (StayRecorder* r : recorders)
    if (r) r->stays.clear();
  // The ball starts at z 3 and moves along x, while the boxes reach only to z 0.25, so it never
  // touches or wakes them.
  GameObject& ball = Ball("Ball", {0, 0.6f, 3}, 0.25f);
  ball.GetComponent<Rigidbody>()->setVelocity({1, -2, 0});
  StayRecorder& rolling = ball.AddComponent<StayRecorder>();
  Step(30);
  ASSERT_GE(rolling.stays.size(), 5u) << "the ball came down and rolls";
  for (int i : {0, 2}) {
    SCOPED_TRACE("Box" + std::to_string(i));
    ASSERT_TRUE(bodies[i]->IsSleeping());
    const auto& stays = recorders[i]->stays;
    ASSERT_EQ(stays.size(), 30u) << "one stay a step while asleep";
    ASSERT_GE(stays[0].points.size(), 3u) << "a box resting flat touches at its corners";
    EXPECT_GT(stays[0].impulse, 0) << "it still presses on the floor";
    for (const auto& s : stays) {
      // A sleeping pair is not solved again, so points and impulse must repeat those of the first
      // stay, with no tolerance given.
      EXPECT_EQ(s.points, stays[0].points) << "nothing moved";
      EXPECT_EQ(s.impulse, stays[0].impulse);
      EXPECT_EQ(s.closing, 0) << "both sides stand still";
      // Boxes stand 2 m apart with a half width of 0.25, so the nearest point of a neighbour is
      // 1.75 m away from this centre and cannot pass.
      for (const Vector3& p : s.points) EXPECT_NEAR(p.x, xs[i], 0.3f) << "a point under this box, not another's";
    }
  }
}

TEST_F(Contacts, BoxesSleepingOnAFloorThatMovesAwayFallAndEndTheContactOnce) {
  // Bullet itself would leave sleeping bodies hanging where the floor was, touching it for good.
  GameObject& floor = Floor();
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 64; ++i) {
    // Lays out an 8 by 8 grid with 1 m spacing, centred on the origin: box 10 stands at x -1.5, z
    // -2.5. The boxes are 0.5 wide, so they never touch each other and each one's only contact is
    // the floor.
    boxes.push_back(&Box("Box" + std::to_string(i), {static_cast<float>(i % 8) - 3.5f, 0.3f, static_cast<float>(i / 8) - 3.5f},
                         {0.5f, 0.5f, 0.5f}));
    Listen(*boxes.back(), "Box" + std::to_string(i));
  }
  Step(100);
  for (GameObject* b : boxes) ASSERT_TRUE(b->GetComponent<Rigidbody>()->IsSleeping());
  log.clear();
  floor.transform().setPosition({0, -50, 0});
  // In 1.2 s a free fall covers about 7 m, well past the -1 checked below but far short of the
  // floor's new place, so no second contact can begin.
  Step(60);
  for (GameObject* b : boxes) {
    SCOPED_TRACE(b->name());
    EXPECT_LT(b->transform().position().y, -1) << "it fell";
    const std::string exitText = b->name() + ".OnCollisionExit(Floor)";
    const auto exit = std::find(log.begin(), log.end(), exitText);
    // Has to stop the test when the entry is missing, because the search below starts at exit + 1.
    ASSERT_NE(exit, log.end()) << "the floor left";
    EXPECT_EQ(std::count(log.begin(), log.end(), exitText), 1);
    EXPECT_EQ(std::find(exit + 1, log.end(), b->name() + ".OnCollisionStay(Floor)"), log.end());
  }
}

TEST_F(Contacts, ASleepingContactThatStopsCountingEndsWithExit) {
  // Both sides rest (the floor is static, the box asleep) when the pair is filtered out.
  struct Case {
    const char* name;
    void (*change)(PhysicsWorld&, GameObject& box, GameObject& floor);
  };
  // Box and floor both start on layer 0, so ignoring layer 0 against itself covers the pair. The
  // last case moves the box to layer 9 instead, which the world already ignores against 0.
  const Case cases[] = {
      {"pair ignored",
       [](PhysicsWorld& w, GameObject& b, GameObject& f) { w.IgnoreCollision(*b.GetComponent<Collider>(), *f.GetComponent<Collider>()); }},
      {"layers ignored", [](PhysicsWorld& w, GameObject&, GameObject&) { w.IgnoreLayerCollision(0, 0); }},
      {"moved to an ignored layer", [](PhysicsWorld&, GameObject& b, GameObject&) { b.setLayer(9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene local;
    std::vector<std::string> entries;
    PhysicsWorld& w = local.AddSystem<PhysicsWorld>(local);
    // Set in all cases but without effect while the box is on layer 0; only the last case depends
    // on it.
    w.IgnoreLayerCollision(9, 0);
    GameObject& floor = local.CreateGameObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().setSize({10, 1, 10});
    floor.AddComponent<ContactLog>(entries, "Floor");
    GameObject& box = local.CreateGameObject("Box");
    box.transform().setPosition({0, 0.3f, 0});
    box.AddComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    Rigidbody& rb = box.AddComponent<Rigidbody>();
    box.AddComponent<ContactLog>(entries, "Box");
    for (int i = 0; i < 100; ++i) w.Simulate(kStep);
    ASSERT_TRUE(rb.IsSleeping());
    // Drops the enters and the settling stays, so the next check sees exactly two steps of two
    // entries each.
    entries.clear();
    for (int i = 0; i < 2; ++i) w.Simulate(kStep);
    EXPECT_EQ(entries, (std::vector<std::string>{"Floor.OnCollisionStay(Box)", "Box.OnCollisionStay(Floor)",
                                                 "Floor.OnCollisionStay(Box)", "Box.OnCollisionStay(Floor)"}))
        << "a sleeping contact is still heard every step";
    entries.clear();
    c.change(w, box, floor);
    for (int i = 0; i < 3; ++i) w.Simulate(kStep);
    // The check below copies the first two entries, so they must exist.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + 2),
              (std::vector<std::string>{"Floor.OnCollisionExit(Box)", "Box.OnCollisionExit(Floor)"}));
    // The floor is named in an entry either as the listener or as the other side, so one search
    // covers both directions.
    for (std::size_t i = 2; i < entries.size(); ++i)
      EXPECT_EQ(entries[i].find("Floor"), std::string::npos) << entries[i] << ": the pair no longer counts";
  }
}

}  // namespace
}  // namespace physics_test
