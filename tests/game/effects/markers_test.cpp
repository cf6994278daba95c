/*
 * Runs small effect components in a live scene and checks what they leave behind: a wired event
 * that calls two targets in turn, components that switch off an object or a renderer, and a relay
 * that passes physics contacts on to callbacks. Where the moment of activation matters, the object
 * is built while inactive and woken afterwards. The relay test steps the physics world by hand and
 * reads the order of the contacts from a list of strings.
 */
#include "engine/core/serialize.h"
#include "engine/core/type_builder.h"
#include "game/effects/markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/effects/rigidbody_event.h"

namespace {

// Counts the calls of an editor-wired event.
class CallCounter : public engine::Component {
 public:
  int calls = 0;
  void Count() { ++calls; }
  static void Reflect(engine::TypeBuilder<CallCounter>& t) { t.Method("Count", &CallCounter::Count); }
};

}  // namespace

TEST(GimicTest, OnGimicRaisesTheWiredEventInOrder) {
  engine::TypeRegistry::Global().RegisterComponent<CallCounter>("Test.CallCounter");
  engine::TypeRegistry::Global().RegisterComponent<Gimic>("Gimic");
  engine::Scene scene;
  Gimic& gimic = scene.CreateGameObject("Button").AddComponent<Gimic>();
  CallCounter& counter = scene.CreateGameObject("Door").AddComponent<CallCounter>();
  ASSERT_TRUE(gimic.onGimic.AddCall(counter, "Count"));
  // This call switches off the object that carries the counter, so a single raise has to leave
  // both a count of 1 and an inactive Door.
  ASSERT_TRUE(gimic.onGimic.AddCall(counter.gameObject(), "SetActive", false));
  gimic.OnGimic();
  EXPECT_EQ(counter.calls, 1);
  EXPECT_FALSE(counter.gameObject().activeSelf());
}

TEST(HydeTest, EditorOnlyObjectsAndRenderersAreHiddenWhenTheyComeToLife) {
  engine::Scene scene;
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    engine::GameObject& holder = scene.CreateGameObject("Holder");
    // The holder is inactive while the helper is built, so that `set` has its value before waking
    // the holder brings the component to life.
    holder.SetActive(false);
    engine::GameObject& helper = scene.CreateGameObject("Helper", &holder.transform());
    helper.AddComponent<HydeEditor>().set = set;
    holder.SetActive(true);
    EXPECT_EQ(helper.activeSelf(), set);
  }
  engine::GameObject& marker = scene.CreateGameObject("Marker");
  marker.SetActive(false);
  engine::MeshRenderer& renderer = marker.AddComponent<engine::MeshRenderer>();
  marker.AddComponent<HydeRender>();
  marker.SetActive(true);
  EXPECT_FALSE(renderer.enabled());
  EXPECT_TRUE(marker.activeSelf());
}

TEST(RigidbodyEventTest, RelaysTriggerEntryCollisionEntryAndEveryStayStep) {
  engine::Scene scene;
  engine::PhysicsWorld& world = scene.AddSystem<engine::PhysicsWorld>(scene);
  engine::GameObject& floor = scene.CreateGameObject("Floor");
  // A box 1 high centred at -0.5 has its top at y = 0, so the ball of radius 0.5 starting at y = 4
  // falls 3.5 units, through the zone on its way, before it touches the floor.
  floor.transform().setPosition({0, -0.5f, 0});
  floor.AddComponent<engine::BoxCollider>().setSize({10, 1, 10});
  engine::GameObject& zone = scene.CreateGameObject("Zone");
  zone.transform().setPosition({0, 2.5f, 0});
  auto& trigger = zone.AddComponent<engine::BoxCollider>();
  trigger.setIsTrigger(true);
  engine::GameObject& ball = scene.CreateGameObject("Ball");
  ball.transform().setPosition({0, 4, 0});
  ball.AddComponent<engine::SphereCollider>().setRadius(0.5f);
  ball.AddComponent<engine::Rigidbody>();

  std::vector<std::string> calls;
  RigidbodyEvent& relay = ball.AddComponent<RigidbodyEvent>();
  relay.onTriggerEnter = [&](engine::Collider* other) { calls.push_back("trigger " + other->name()); };
  relay.onCollisionEnter = [&](const engine::Collision& c) { calls.push_back("enter " + c.gameObject->name()); };
  relay.onCollisionStay = [&](const engine::Collision& c) { calls.push_back("stay " + c.gameObject->name()); };
  for (int i = 0; i < 100; ++i) world.Simulate(0.02f);

  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "trigger Zone");
  EXPECT_EQ(calls[1], "enter Floor");
  // A bounce that left the floor and landed again would add a second "enter" and fail here.
  for (std::size_t i = 2; i < calls.size(); ++i) EXPECT_EQ(calls[i], "stay Floor") << i;

  // Without callbacks nothing is relayed and nothing fails.
  relay.onCollisionStay = nullptr;
  calls.clear();
  world.Simulate(0.02f);
  EXPECT_TRUE(calls.empty());
}
