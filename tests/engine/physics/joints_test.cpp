// Joints and the humanoid ragdoll.
#include "engine/physics/joints.h"
#include "engine/physics/ragdoll.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using Joints = PhysicsFixture;

// A kinematic anchor with a box hanging 1 m below it on a joint.
struct Hanging {
  GameObject* anchor;
  GameObject* box;
};
// Leaves the joint to the caller. The anchor is kinematic, so neither gravity nor the pull of the
// box moves it. The scene owns both objects; the returned pointers are valid only until they are
// destroyed.
Hanging Hang(PhysicsFixture& f) {
  GameObject& anchor = f.Box("Anchor", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, 1);
  anchor.GetComponent<Rigidbody>()->setIsKinematic(true);
  GameObject& box = f.Box("Box", {0, 4, 0}, {0.5f, 0.5f, 0.5f}, 1);
  return {&anchor, &box};
}

TEST_F(Joints, FixedJointHoldsUntilDestroyed) {
  Hanging h = Hang(*this);
  FixedJoint& joint = h.box->AddComponent<FixedJoint>();
  joint.setConnectedBody(h.anchor->GetComponent<Rigidbody>());
  EXPECT_TRUE(joint.isConnected());
  Step(50);
  EXPECT_NEAR(h.box->transform().position().y, 4, 0.02f);
  scene.Destroy(joint);
  // Lets the requested destruction take effect before stepping. The box then falls for 0.5 s,
  // about 1.2 m, from 4 to well below 3.5.
  scene.Frame();
  Step(25);
  EXPECT_LT(h.box->transform().position().y, 3.5f) << "it falls once the joint is gone";
}

TEST_F(Joints, DestroyingEitherBodyBreaksTheJoint) {
  for (bool destroyAnchor : {true, false}) {
    SCOPED_TRACE(destroyAnchor ? "connected body destroyed" : "own body destroyed");
    Hanging h = Hang(*this);
    GameObject& holder = scene.CreateGameObject("Holder");
    (void)holder;
    CharacterJoint& joint = h.box->AddComponent<CharacterJoint>();
    joint.setConnectedBody(h.anchor->GetComponent<Rigidbody>());
    // Tells whether the joint still exists, which the plain reference cannot do once the joint is
    // destroyed.
    Ref<Joint> ref(&joint);
    ASSERT_EQ(world.jointCount(), 1u);
    if (destroyAnchor) {
      scene.DestroyImmediate(*h.anchor);
    } else {
      // Removes only the body component, so the box object survives in both cases and is destroyed
      // at the end of the loop.
      scene.Destroy(*h.box->GetComponent<Rigidbody>());
    }
    scene.Frame();
    EXPECT_FALSE(ref) << "the joint went with the body";
    EXPECT_EQ(world.jointCount(), 0u);
    // The pointer keeps its old address after the anchor is destroyed, so it is the flag that
    // prevents destroying it twice.
    if (h.anchor && !destroyAnchor) scene.DestroyImmediate(*h.anchor);
    scene.DestroyImmediate(*h.box);
    scene.Frame();
  }
}

class BreakLog : public Component, public JointBreakListener {
 public:
  std::vector<float> breaks;
  void OnJointBreak(float force) override { breaks.push_back(force); }
};

TEST_F(Joints, OverloadedJointBreaks) {
  Hanging h = Hang(*this);
  h.box->GetComponent<Rigidbody>()->setMass(50);
  FixedJoint& joint = h.box->AddComponent<FixedJoint>();
  joint.setConnectedBody(h.anchor->GetComponent<Rigidbody>());
  joint.setBreakForce(100);  // far below the 490 N the box weighs
  BreakLog& listener = h.box->AddComponent<BreakLog>();
  Ref<Joint> ref(&joint);
  Step(5);
  // The listener hears of the break once and receives the limit that was set, not the larger load
  // that broke the joint.
  EXPECT_EQ(listener.breaks, (std::vector<float>{100}));
  scene.Frame();
  EXPECT_FALSE(ref);
}

TEST_F(Joints, HingeTurnsOnlyAboutItsAxisWithinLimits) {
  world.setGravity({0, 0, 0});
  GameObject& frame = Box("Frame", {0, 0, 0}, {0.1f, 0.1f, 0.1f}, 1);
  frame.GetComponent<Rigidbody>()->setIsKinematic(true);
  GameObject& door = Box("Door", {0.5f, 0, 0}, {1, 2, 0.1f}, 1);
  HingeJoint& hinge = door.AddComponent<HingeJoint>();
  // The door is 1 wide and centred at x 0.5, so this local point is its edge at the world origin,
  // where the frame stands.
  hinge.setAnchor({-0.5f, 0, 0});
  hinge.setAxis({0, 1, 0});
  hinge.setUseLimits(true);
  hinge.setLimits({-30, 30});
  hinge.setConnectedBody(frame.GetComponent<Rigidbody>());
  Rigidbody& rb = *door.GetComponent<Rigidbody>();
  // The x and z parts try to tip the door and must be absorbed by the hinge; the y part is what
  // drives it into a limit.
  rb.AddTorque({5, 20, 5}, ForceMode::Impulse);
  Step(100);
  float degrees = 0;
  Vector3 axis;
  Quat::ToAngleAxis(door.transform().rotation(), degrees, axis);
  EXPECT_NEAR(std::abs(axis.y), 1, 0.02f) << "turned about y only";
  // Allows 3 degrees of give past the limit of 30, while the lower bound proves that the door
  // really swung.
  EXPECT_LE(degrees, 33.0f);
  EXPECT_GT(degrees, 20.0f);
  // Both values are compared by size only, since a turn can be written with either sign of the
  // axis.
  EXPECT_NEAR(std::abs(hinge.angle()), degrees, 1.0f);
}

TEST_F(Joints, RagdollDroppedFromTwoMetresStaysConnectedAndRests) {
  Floor();
  GameObject& figure = scene.CreateGameObject("Figure");
  figure.transform().setPosition({0, 2, 0});
  figure.transform().setRotation(Quat::Euler(0, 0, 80));  // falls on its side
  HumanoidRagdoll& ragdoll = figure.AddComponent<HumanoidRagdoll>();
  ASSERT_EQ(ragdoll.bodies().size(), 11u);
  // Every part except the root hangs on one joint, hence one joint fewer than bodies.
  ASSERT_EQ(ragdoll.joints().size(), 10u);
  EXPECT_EQ(world.jointCount(), 10u);
  // Each part's origin is its joint's anchor: its offset from the parent part must hold.
  std::vector<Vector3> rest;
  for (Rigidbody* rb : ragdoll.bodies()) rest.push_back(rb->transform().localPosition());
  Step(400);
  const auto bodies = ragdoll.bodies();
  // Starts at 1 because the root has no parent part, so its local position is free to change as
  // the figure falls.
  for (std::size_t i = 1; i < bodies.size(); ++i) {
    SCOPED_TRACE(bodies[i]->name());
    EXPECT_LT(Vec3::Distance(bodies[i]->transform().localPosition(), rest[i]), 0.03f);
  }
  for (Rigidbody* rb : bodies) {
    SCOPED_TRACE(rb->name());
    EXPECT_LT(Vec3::Magnitude(rb->velocity()), 0.05f) << "at rest";
    EXPECT_GT(rb->transform().position().y, -0.02f) << "above the floor";
    EXPECT_LT(rb->transform().position().y, 1.0f) << "fallen, not standing";
  }
}

TEST_F(Joints, ASettledRagdollSleepsWholeAndWakesWholeWhenStruck) {
  Floor();
  GameObject& figure = scene.CreateGameObject("Figure");
  figure.transform().setPosition({0, 1.5f, 0});
  figure.transform().setRotation(Quat::Euler(0, 0, 30));
  HumanoidRagdoll& ragdoll = figure.AddComponent<HumanoidRagdoll>();
  // Eight simulated seconds, enough for the whole chain of parts to come to rest and sleep.
  Step(400);
  const auto bodies = ragdoll.bodies();
  for (Rigidbody* rb : bodies) EXPECT_TRUE(rb->IsSleeping()) << rb->name();
  // The head is struck: the joints carry the blow, so every part wakes and the figure moves.
  std::vector<Vector3> rest;
  for (Rigidbody* rb : bodies) rest.push_back(rb->transform().position());
  bodies[2]->AddForce({0, 2, 10}, ForceMode::Impulse);
  // Waking is checked after just two steps, before any part could settle again; the next 20 give
  // the blow time to move the figure.
  Step(2);
  for (Rigidbody* rb : bodies) EXPECT_FALSE(rb->IsSleeping()) << rb->name();
  Step(20);
  EXPECT_GT(Vec3::Distance(bodies[2]->transform().position(), rest[2]), 0.1f) << "the head flew";
  // The pelvis is moved only through the joints, so a much smaller shift than the head's is
  // enough.
  EXPECT_GT(Vec3::Distance(bodies[0]->transform().position(), rest[0]), 0.01f) << "the pelvis followed it";
}

}  // namespace
}  // namespace physics_test
