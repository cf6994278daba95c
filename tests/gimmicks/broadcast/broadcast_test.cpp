// The contact broadcasters: a pane's trigger or solid contacts reach every registered receiver in
// order; the hand broadcaster passes on only the hand's overlaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "gimmicks/broadcast/collision_event_handlers_broadcast.h"
#include "gimmicks/broadcast/hand_event_handlers_broadcast.h"
#include "gimmicks/broadcast/register_broadcast.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Collider;

// Writes "<name> <kind> <other> -> <self>" for each call it receives.
class Receiver : public engine::Component {
 public:
  // Must be set before the first call, since Write uses it unchecked; MakeReceiver does so.
  std::vector<std::string>* log = nullptr;
  void Enter(Collider* other, Collider* self) { Write("enter", other, self); }
  void Stay(Collider* other, Collider* self) { Write("stay", other, self); }
  void Exit(Collider* other, Collider* self) { Write("exit", other, self); }
  void Hit(const engine::Collision& c, Collider* self) { Write("hit", c.collider, self); }
  void Left(const engine::Collision& c, Collider* self) { Write("left", c.collider, self); }

 private:
  // A component's name here is its object's name, so a line reads "A enter Ball -> Pane". A null
  // other is written as "?" and a null self as "none", which keeps a wrong argument visible in the
  // log instead of crashing the test.
  void Write(const char* kind, Collider* other, Collider* self) {
    log->push_back(name() + " " + kind + " " + (other ? other->name() : "?") + " -> " + (self ? self->name() : "none"));
  }
};

// A trigger pane at the origin carrying a broadcaster, and balls that pass through it.
struct PaneScene {
  // A plain struct rather than a test fixture, so a test that loops over cases can build a fresh
  // scene and log for each one.
  engine::Scene scene;
  engine::PhysicsWorld& physics = scene.AddSystem<engine::PhysicsWorld>(scene);
  std::vector<std::string> log;

  PaneScene() {
    RegisterBroadcastTypes();
    // Layer names are shared by the whole process, hence the reset in the destructor.
    engine::LayerMask::SetLayerName(7, "Player");
    physics.setGravity({0, 0, 0});
  }
  ~PaneScene() { engine::LayerMask::ResetNames(); }

  // With active false the components added to the pane do not wake until SetActive(true), which
  // leaves time to fill in their fields.
  engine::GameObject& Pane(bool trigger, bool active = true) {
    engine::GameObject& pane = scene.CreateGameObject("Pane");
    pane.SetActive(active);
    auto& box = pane.AddComponent<engine::BoxCollider>();
    // The pane is thin along z, from -0.1 to 0.1. A ball of radius 0.2 overlaps it while its
    // centre is less than 0.3 from the origin.
    box.setSize({2, 2, 0.2f});
    box.setIsTrigger(trigger);
    return pane;
  }
  Receiver& MakeReceiver(const std::string& name) {
    Receiver& r = scene.CreateGameObject(name).AddComponent<Receiver>();
    r.log = &log;
    return r;
  }
  // A kinematic ball that flies through the pane along z from z = -2.
  engine::GameObject& Ball(const std::string& name, int layer) {
    engine::GameObject& ball = scene.CreateGameObject(name);
    ball.setLayer(layer);
    ball.transform().setPosition({0, 0, -2});
    ball.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
    return ball;
  }
  // The defaults carry a ball from z = -2 to 2.5. In steps of 0.5 only the stop at z = 0 overlaps
  // the pane, so there is one enter and one exit. Smaller steps are needed to see a contact that
  // lasts.
  void Fly(engine::GameObject& ball, int frames = 9, float step = 0.5f) {
    for (int i = 0; i < frames; ++i) {
      ball.transform().setPosition(ball.transform().position() + engine::Vector3(0, 0, step));
      scene.Frame();
    }
  }
};

}  // namespace

TEST(CollisionEventHandlersBroadcastTest, TriggerContactsReachEveryHandlerInRegistrationOrder) {
  PaneScene s;
  engine::GameObject& pane = s.Pane(true);
  auto& b = pane.AddComponent<CollisionEventHandlersBroadcast>();
  Receiver& a = s.MakeReceiver("A");
  Receiver& z = s.MakeReceiver("B");
  b.AddTriggerEnterHandler({a, &Receiver::Enter});
  b.AddTriggerEnterHandler({z, &Receiver::Enter});
  // Exit handlers go in as B then A, the reverse of the enter handlers, so the order in the log
  // must come from registration and not from when the receivers were made.
  b.AddTriggerExitHandler({z, &Receiver::Exit});
  b.AddTriggerExitHandler({a, &Receiver::Exit});
  b.AddTriggerStayHandler({a, &Receiver::Stay});
  // Steps of 0.1 keep the ball inside for several frames, at least the five from z = -0.2 to 0.2,
  // which gives the stay handler something to report.
  s.Fly(s.Ball("Ball", 0), 40, 0.1f);
  // Two enters, at least one stay and two exits; this also keeps the index size() - 2 below from
  // wrapping.
  ASSERT_GE(s.log.size(), 5u);
  EXPECT_EQ(s.log[0], "A enter Ball -> Pane");
  EXPECT_EQ(s.log[1], "B enter Ball -> Pane");
  EXPECT_EQ(s.log[s.log.size() - 2], "B exit Ball -> Pane");
  EXPECT_EQ(s.log.back(), "A exit Ball -> Pane");
  for (std::size_t i = 2; i + 2 < s.log.size(); ++i) EXPECT_EQ(s.log[i], "A stay Ball -> Pane");
  EXPECT_EQ(b.TargetCollider(), pane.GetComponent<Collider>());
}

TEST(CollisionEventHandlersBroadcastTest, SolidContactsPassTheCollisionAndTheNamedCollider) {
  PaneScene s;
  s.physics.setGravity({0, -9.81f, 0});
  engine::GameObject& floor = s.scene.CreateGameObject("Floor");
  // Inactive while it is built, so the broadcaster wakes with _collider already set.
  floor.SetActive(false);
  floor.AddComponent<engine::BoxCollider>().setSize({4, 0.2f, 4});
  engine::GameObject& frame = s.scene.CreateGameObject("Frame");
  frame.AddComponent<engine::BoxCollider>().setSize({0.1f, 0.1f, 0.1f});
  // Far from the ball's path, so a line naming Frame can come only from the _collider reference
  // and not from a real contact.
  frame.transform().setPosition({5, 5, 5});
  auto& b = floor.AddComponent<CollisionEventHandlersBroadcast>();
  b._collider = engine::Ref<engine::Object>(&frame);  // hands on another object's collider
  floor.SetActive(true);
  Receiver& r = s.MakeReceiver("R");
  b.AddCollisionEnterHandler({r, &Receiver::Hit});
  b.AddCollisionExitHandler({r, &Receiver::Left});
  b.AddCollisionStayHandler({r, &Receiver::Hit});  // registration only
  engine::GameObject& ball = s.scene.CreateGameObject("Ball");
  ball.transform().setPosition({0, 1, 0});
  ball.AddComponent<engine::Rigidbody>();
  ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
  s.scene.RunFrames(60);  // lands and rests
  // A single line after 60 frames: the enter handler is not called again while the ball rests, and
  // the stay handler registered above adds nothing.
  EXPECT_EQ(s.log, (std::vector<std::string>{"R hit Ball -> Frame"}));
  // Lifting the ball ends the contact. Two frames are enough to report the exit and far too few
  // for it to fall back from y = 3.
  ball.transform().setPosition({0, 3, 0});
  s.scene.RunFrames(2);
  EXPECT_EQ(s.log, (std::vector<std::string>{"R hit Ball -> Frame", "R left Ball -> Frame"}));
}

TEST(CollisionEventHandlersBroadcastTest, RemovalTakesAFreshHandlerAndDeadReceiversAreSkipped) {
  PaneScene s;
  auto& b = s.Pane(true).AddComponent<CollisionEventHandlersBroadcast>();
  Receiver& a = s.MakeReceiver("A");
  Receiver& gone = s.MakeReceiver("Gone");
  Receiver& kept = s.MakeReceiver("Kept");
  b.RemoveTriggerEnterHandler({a, &Receiver::Enter});  // not registered: nothing happens
  for (Receiver* r : {&a, &gone, &kept}) b.AddTriggerEnterHandler({*r, &Receiver::Enter});
  b.RemoveTriggerEnterHandler({a, &Receiver::Exit});  // another operation: stays
  // Matches the handler registered above although it is a new object, because receiver and method
  // are the same. The call before it named the same receiver with another method and removed
  // nothing.
  b.RemoveTriggerEnterHandler({a, &Receiver::Enter});
  // Destroyed without being unregistered. The broadcaster has to pass over its handler and still
  // reach Kept, which was registered after it.
  s.scene.Destroy(gone.gameObject());
  s.Fly(s.Ball("Ball", 0));
  EXPECT_EQ(s.log, (std::vector<std::string>{"Kept enter Ball -> Pane"}));
}

TEST(HandEventHandlersBroadcastTest, OnlyTheHandsLayerPassesTheFilter) {
  struct Case {
    int layer;
    std::vector<std::string> expected;
  };
  // Layer 7 is the one PaneScene names "Player". The plain handler sits directly on the
  // broadcaster and hears all three balls, which shows that the filter belongs to the hand
  // broadcaster alone.
  for (const Case& c : {Case{7, {"Plain enter Ball -> Pane", "Hand enter Ball -> Pane"}},
                        Case{0, {"Plain enter Ball -> Pane"}}, Case{9, {"Plain enter Ball -> Pane"}}}) {
    SCOPED_TRACE(c.layer);
    PaneScene s;
    engine::GameObject& pane = s.Pane(true);
    auto& b = pane.AddComponent<CollisionEventHandlersBroadcast>();
    b.AddTriggerEnterHandler({s.MakeReceiver("Plain"), &Receiver::Enter});
    engine::GameObject& holder = s.scene.CreateGameObject("Holder");
    holder.SetActive(false);
    auto& h = holder.AddComponent<HandEventHandlersBroadcast>();
    // The reference may name the object that carries the broadcaster, as here, or the broadcaster
    // itself, as in the tests below. It is set while the holder is inactive because it is resolved
    // on waking.
    h._collisionEventHandlersBroadcast = engine::Ref<engine::Object>(&pane);
    holder.SetActive(true);
    h.AddHandTriggerEnterHandler({s.MakeReceiver("Hand"), &Receiver::Enter});
    // The pane is a trigger and produces no solid contact, so this handler must stay silent even
    // for the hand.
    h.AddHandCollisionEnterHandler({s.MakeReceiver("Never"), &Receiver::Hit});
    s.Fly(s.Ball("Ball", c.layer));
    EXPECT_EQ(s.log, c.expected);
  }
}

TEST(HandEventHandlersBroadcastTest, ResolvesTheColliderOfABroadcasterThatHasNotWokenYet) {
  PaneScene s;
  // The pane is inactive, so adding the broadcaster does not wake it and it has no target collider
  // yet.
  engine::GameObject& pane = s.Pane(true, /*active=*/false);
  auto& b = pane.AddComponent<CollisionEventHandlersBroadcast>();
  ASSERT_EQ(b.TargetCollider(), nullptr);
  // The listener wakes before the broadcaster does; the broadcaster still hands on its own collider.
  engine::GameObject& listener = s.scene.CreateGameObject("Late");
  listener.SetActive(false);
  auto& late = listener.AddComponent<HandEventHandlersBroadcast>();
  late._collisionEventHandlersBroadcast = engine::Ref<engine::Object>(&b);
  // Waking the listener is what makes the broadcaster find its collider, while the pane itself is
  // still inactive.
  listener.SetActive(true);
  EXPECT_EQ(b.TargetCollider(), pane.GetComponent<Collider>());
  pane.SetActive(true);
  late.AddHandTriggerEnterHandler({s.MakeReceiver("Hand"), &Receiver::Enter});
  s.Fly(s.Ball("Fist", 7));
  EXPECT_EQ(s.log, (std::vector<std::string>{"Hand enter Fist -> Pane"}));
}

TEST(HandEventHandlersBroadcastTest, DestroyedItStopsWhileTheBroadcasterServesTheOthers) {
  PaneScene s;
  engine::GameObject& pane = s.Pane(true);
  auto& b = pane.AddComponent<CollisionEventHandlersBroadcast>();
  engine::GameObject& holder = s.scene.CreateGameObject("Holder");
  holder.SetActive(false);
  auto& h = holder.AddComponent<HandEventHandlersBroadcast>();
  h._collisionEventHandlersBroadcast = engine::Ref<engine::Object>(&b);
  holder.SetActive(true);
  h.AddHandTriggerEnterHandler({s.MakeReceiver("Hand"), &Receiver::Enter});
  // Registered after the hand handler, so it also shows that the handler's removal does not cut
  // off those behind it.
  b.AddTriggerEnterHandler({s.MakeReceiver("Plain"), &Receiver::Enter});
  s.scene.Destroy(holder);
  s.Fly(s.Ball("Fist", 7));
  EXPECT_EQ(s.log, (std::vector<std::string>{"Plain enter Fist -> Pane"}));
}

TEST(HandEventHandlersBroadcastTest, AWrongBroadcasterIsOneErrorAndNothingElse) {
  PaneScene s;
  engine::GameObject& pane = s.Pane(true);  // a collider but no broadcaster
  // Two wrong references: an object that has no broadcaster, and none at all.
  for (engine::Object* target : {static_cast<engine::Object*>(&pane), static_cast<engine::Object*>(nullptr)}) {
    // A new recorder each round, so the count of one error belongs to this target only.
    engine::testing::LogRecorder log;
    engine::GameObject& holder = s.scene.CreateGameObject("Holder");
    holder.SetActive(false);
    auto& h = holder.AddComponent<HandEventHandlersBroadcast>();
    h._collisionEventHandlersBroadcast = engine::Ref<engine::Object>(target);
    holder.SetActive(true);
    // Registering after the failed lookup has to be harmless and must not log a second error.
    h.AddHandTriggerEnterHandler({s.MakeReceiver("Hand"), &Receiver::Enter});
    s.Fly(s.Ball("Fist", 7));
    // Destroyed before the count is taken, with a frame for it to take effect, so an error raised
    // during teardown would be counted too.
    s.scene.Destroy(holder);
    s.scene.Frame();
    EXPECT_EQ(log.count(engine::LogType::Error), 1);
    EXPECT_TRUE(log.contains(engine::LogType::Error, "Holder: HandEventHandlersBroadcast._collisionEventHandlersBroadcast: "));
    EXPECT_TRUE(s.log.empty());
  }
}
