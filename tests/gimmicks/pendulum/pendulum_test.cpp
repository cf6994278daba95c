/*
 * Builds small pendulum chains in code, plays them on a fixed clock and checks where the objects
 * end up. ChainScene sets up the scene and the anchor, and its Build adds the component with one
 * rod, hinge and rider for each link. The component first runs in the first frame, so a test can
 * still change its settings between Build and that frame. Results are read mostly from the
 * transforms and renderers the component drives, and in one test from the simulator's own nodes.
 */
#include "gimmicks/pendulum/pendulum.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;

// A chain laid out as a level does: the component's object at the origin, the anchor, rods and
// hinges under it, an enemy stand-in riding each hinge. Frames of 1/8 s, two physics steps each.
struct ChainScene {
  // The scene has to be declared before chain and anchor: members are initialised in this order
  // and both references are created from it.
  engine::Scene scene;
  engine::GameObject& chain = scene.CreateGameObject("Chain");
  engine::GameObject& anchor = scene.CreateGameObject("Anchor", &chain.transform());
  std::vector<engine::GameObject*> rods, hinges, riders;

  ChainScene() {
    // 0.125 and 0.0625 are exact in binary, so no remainder builds up and the number of physics
    // steps in a frame does not drift.
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.125));
    scene.time().setFixedDeltaTime(0.0625f);
    // The anchor is away from the origin on all three axes, so a chain that ignored its position
    // would be seen at once. Its z of 4 is the plane the links have to stay in.
    anchor.transform().setPosition({1, 6, 4});
  }

  // Sections are added from the anchor outwards, and rods, hinges and riders keep the same order,
  // so index i means the same link in all of them. Rods and hinges are both direct children of the
  // chain; only the rider hangs under its hinge.
  Pendulum& Build(int links, float length, engine::Vector2 gravity = {0, -9.81f}) {
    Pendulum& p = chain.AddComponent<Pendulum>();
    p._anchor = engine::Ref<engine::GameObject>(anchor);
    p._length = length;
    p._gravity = gravity;
    p._startAngleOffset = -30;
    for (int i = 0; i < links; ++i) {
      engine::GameObject& rod = scene.CreateGameObject("Rod", &chain.transform());
      engine::GameObject& hinge = scene.CreateGameObject("Hinge", &chain.transform());
      engine::GameObject& rider = scene.CreateGameObject("Enemy", &hinge.transform());
      Pendulum::Section s;
      s.joint = engine::Ref<engine::GameObject>(rod);
      s.jointRenderer = engine::Ref<engine::Renderer>(rod.AddComponent<engine::MeshRenderer>());
      s.hinge = engine::Ref<engine::Renderer>(hinge.AddComponent<engine::MeshRenderer>());
      s.enemy = engine::Ref<engine::GameObject>(rider);
      // The z differs from link to link, so a rider given another section's position would be
      // noticed.
      s.enemyPosition = {0, -1.9f, 0.1f * i};
      s.cry = engine::Ref<engine::Renderer>(rider.AddComponent<engine::MeshRenderer>());
      p._sections.push_back(s);
      rods.push_back(&rod);
      hinges.push_back(&hinge);
      riders.push_back(&rider);
    }
    return p;
  }
};

// With a tolerance of 0 the values have to be equal, which is how the riders' positions are
// compared.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

// 80 frames are 10 s, or 160 physics steps, and the links are checked after each frame, so a
// length that drifts slowly would show as well.
TEST(PendulumTest, RodsSpanFromNodeToNodeAtTheLinkLengthAsTheChainSwings) {
  ChainScene c;
  c.Build(3, 1.2f);
  Vector3 firstHingeAtStart{};
  for (int frame = 0; frame < 80; ++frame) {
    SCOPED_TRACE(frame);
    c.scene.Frame();
    if (frame == 0) firstHingeAtStart = c.hinges[0]->transform().position();
    // p is the node a link hangs from: the anchor for the first one, then the hinge just checked.
    Vector3 p = c.anchor.transform().position();
    for (std::size_t i = 0; i < c.hinges.size(); ++i) {
      const Vector3 h = c.hinges[i]->transform().position();
      const engine::Transform& rod = c.rods[i]->transform();
      EXPECT_NEAR(engine::Vec3::Distance(p, h), 1.2f, 1e-4f) << "link " << i;
      EXPECT_NEAR(h.z, 4, 1e-5f) << "the chain stays in its plane";
      // A rod is centred between its two nodes, stretched along its own z to their distance and
      // turned to face the upper node. For a link of 1.2 its scale is (0.5, 0.5, 1.2).
      ExpectNear(rod.position(), (p + h) * 0.5f, 1e-5f);
      ExpectNear(rod.localScale(), {0.5f, 0.5f, engine::Vec3::Distance(p, h)}, 1e-5f);
      ExpectNear(rod.forward(), engine::Vec3::Normalized(p - h), 1e-4f);
      ExpectNear(c.riders[i]->transform().localPosition(), {0, -1.9f, 0.1f * i}, 0);
      p = h;
    }
  }
  // Index 0 starts to the right of the anchor; the swing has moved the chain since.
  EXPECT_GT(firstHingeAtStart.x, 1);
  EXPECT_GT(engine::Vec3::Distance(c.hinges[2]->transform().position(), firstHingeAtStart), 0.1f);
}

// The three gravities pull down, up to the right and straight to the left. Node 0 is the anchor,
// so hinge 0 belongs to node 1 and has to keep its link length of 0.8 whatever the pull.
TEST(PendulumTest, AnchorNodeStaysPutUnderAnyGravity) {
  for (const engine::Vector2 gravity : {engine::Vector2{0, -9.81f}, engine::Vector2{7, 3}, engine::Vector2{-20, 0}}) {
    SCOPED_TRACE(gravity.x);
    ChainScene c;
    Pendulum& p = c.Build(2, 0.8f, gravity);
    c.scene.RunFrames(12);
    // This has to hold before the simulator is used on the next line.
    ASSERT_TRUE(p.canSimulate());
    const auto nodes = p.simulator()->pendulumSections();
    EXPECT_EQ(nodes[0].pos.ToVector3(), Vector3(1, 6, 4));
    EXPECT_EQ(nodes[0].vel.Magnitude(), 0);
    EXPECT_NEAR(engine::Vec3::Distance(c.hinges[0]->transform().position(), c.anchor.transform().position()), 0.8f,
                1e-4f);
  }
}

TEST(PendulumTest, FollowPlacesTheObjectOnItsTargetAtStartAndEveryPhysicsStep) {
  ChainScene c;
  engine::GameObject& target = c.scene.CreateGameObject("Target");
  target.transform().setPosition({3, 1, 2});
  Pendulum& p = c.Build(2, 1);
  // The start position is set far from the target, so the first check shows which of the two
  // settings was applied.
  p._startPosition = {9, 9, 9};
  p._follow = engine::Ref<engine::GameObject>(target);
  c.scene.Frame();
  EXPECT_EQ(c.chain.transform().position(), Vector3(3, 1, 2)) << "follow wins over the start position";
  for (int frame = 1; frame <= 5; ++frame) {
    const Vector3 to{3.0f + frame, 1, 2.0f - frame};
    // The target moves before each frame, 1 along x and -1 along z, and the chain has to be
    // exactly there when the frame ends, with no lag of a frame.
    target.transform().setPosition(to);
    c.scene.Frame();
    EXPECT_EQ(c.chain.transform().position(), to) << "frame " << frame;
  }
}

TEST(PendulumTest, StartPutsTheObjectAtItsStartPositionAndColoursACopyOfTheMaterial) {
  ChainScene c;
  auto shared = engine::CreateLitMaterial(engine::Color::white());
  Pendulum& p = c.Build(2, 1);
  p._startPosition = {0, 0.5f, 0};
  p._sharedMaterial = shared;
  p._matColor = {1, 0.25f, 0, 1};
  c.scene.Frame();
  EXPECT_EQ(c.chain.transform().localPosition(), Vector3(0, 0.5f, 0));
  const std::shared_ptr<engine::Material>& own = p.material();
  ASSERT_TRUE(own);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->GetColor("_DiffColor"), engine::Color(1, 0.25f, 0, 1));
  // Setting the colour on the shared material would recolour everything else that uses it. The
  // property must therefore be absent there and present on the copy alone.
  EXPECT_FALSE(shared->HasProperty("_DiffColor")) << "the template is left as it is";
  // Rod, hinge and cry renderers of all sections hold the same single copy, so one colour change
  // reaches the whole chain.
  for (const Pendulum::Section& s : p._sections) {
    EXPECT_EQ(s.jointRenderer->sharedMaterial(), own);
    EXPECT_EQ(s.hinge->sharedMaterial(), own);
    EXPECT_EQ(s.cry->sharedMaterial(), own);
  }
}

// Each case breaks one setting and leaves the other valid, so the message has to come from the one
// that is wrong.
TEST(PendulumTest, BadSettingsAreReportedAndTheChainStaysStill) {
  struct Case {
    const char* name;
    bool anchor;
    float length;
    const char* message;
  } cases[] = {{"no anchor", false, 1, "_anchor is not set"}, {"zero length", true, 0, "_length must be"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is created before the scene runs, because the error is reported while the
    // frames are played.
    engine::testing::LogRecorder log;
    ChainScene s;
    Pendulum& p = s.Build(1, c.length);
    if (!c.anchor) p._anchor = nullptr;
    // The hinge is put at a place no layout would give it. Finding it there after three frames
    // shows that the chain was never laid out, not even once at the start.
    s.hinges[0]->transform().setPosition({7, 7, 7});
    s.scene.RunFrames(3);
    EXPECT_TRUE(log.contains(engine::LogType::Error, c.message));
    EXPECT_TRUE(log.contains(engine::LogType::Error, "Pendulum 'Chain'"));
    EXPECT_FALSE(p.canSimulate());
    EXPECT_EQ(s.hinges[0]->transform().position(), Vector3(7, 7, 7));
  }
}
