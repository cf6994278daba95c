#include "sim/pendulum/n_pendulum_simulator_double.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The owner runs 500 sub-steps per 0.02 s physics step.
constexpr double kPhysicsStep = 0.02;
constexpr int kSubSteps = 500;
constexpr double kSubStep = kPhysicsStep / kSubSteps;
constexpr double kPi = std::numbers::pi;

double Distance(const Vector3Double& a, const Vector3Double& b) { return (b - a).Magnitude(); }

bool IsFinite(const Vector3Double& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool AllFinite(const NPendulumSimulatorDouble& sim) {
  for (const NodeDouble& n : sim.pendulumSections()) {
    if (!IsFinite(n.pos) || !IsFinite(n.vel) || !IsFinite(n.prevPos)) return false;
  }
  return true;
}

void PhysicsStep(NPendulumSimulatorDouble& sim) {
  for (int i = 0; i < kSubSteps; ++i) sim.Simulate(kSubStep);
}

// Places a node at rest, so that the next sub-step starts from exactly this state.
void PlaceAtRest(NodeDouble& node, const Vector3Double& pos) {
  node.pos = node.prevPos = pos;
  node.vel = {};
}

// Complete elliptic integral of the first kind, K(k), by the arithmetic-geometric mean.
double EllipticK(double k) {
  double a = 1.0, b = std::sqrt(1.0 - k * k);
  for (int i = 0; i < 30; ++i) {
    const double next = (a + b) / 2;
    b = std::sqrt(a * b);
    a = next;
  }
  return kPi / (2 * a);
}

}  // namespace

// --- Starting pose -------------------------------------------------------------------------------

TEST(NPendulumSimulatorDoubleStart, FieldsAndNodes) {
  const glm::vec3 anchor{1.5f, 4.0f, -2.0f};
  const NPendulumSimulatorDouble sim({2.0f, -9.5f}, 3, 0.75f, anchor, 15.0f, 0);

  EXPECT_EQ(sim._gravity, Vector3Double(2.0, -9.5, 0.0));
  EXPECT_EQ(sim.numberOfPendulumSections(), 3);
  EXPECT_DOUBLE_EQ(sim.pendulumLength(), 2.25);
  EXPECT_DOUBLE_EQ(sim.sectionLength(), 0.75);
  EXPECT_EQ(sim.seed(), 0);

  const auto nodes = sim.pendulumSections();
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].pos, Vector3Double(anchor.x, anchor.y, anchor.z));
  EXPECT_TRUE(nodes[0].isFixed);
  EXPECT_EQ(nodes[0].mass, 0.0);
  for (size_t i = 1; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(nodes[i].isFixed);
    EXPECT_EQ(nodes[i].mass, 0.10000000149011612);
    EXPECT_EQ(nodes[i].vel, Vector3Double());
    EXPECT_EQ(nodes[i].pos.z, anchor.z);
    EXPECT_NEAR(Distance(nodes[i - 1].pos, nodes[i].pos), 0.75, 1e-6);
  }
}

struct StartCase {
  int index;
  float angleOffset;  // degrees
  double side;        // +1 right, -1 left
  double slope;       // y of the first direction before normalising
};

class NPendulumSimulatorDoubleStartDirection : public testing::TestWithParam<StartCase> {};

// The first link points along (side, slope, 0); each next link turns by angleOffset about +z, so
// positive offsets turn +x towards +y.
TEST_P(NPendulumSimulatorDoubleStartDirection, FirstLinkAndBend) {
  const StartCase c = GetParam();
  const NPendulumSimulatorDouble sim({0.0f, -9.81f}, 4, 0.5f, {0, 0, 0}, c.angleOffset, c.index);
  const auto nodes = sim.pendulumSections();
  const double norm = std::sqrt(1.0 + c.slope * c.slope);
  const double start = std::atan2(c.slope / norm, c.side / norm);
  for (size_t i = 1; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    const double turn = (c.angleOffset * kPi / 180.0) * static_cast<double>(i - 1);
    const Vector3Double link = nodes[i].pos - nodes[i - 1].pos;
    EXPECT_NEAR(link.x, 0.5 * std::cos(start + turn), 1e-6);
    EXPECT_NEAR(link.y, 0.5 * std::sin(start + turn), 1e-6);
    EXPECT_EQ(link.z, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NPendulumSimulatorDoubleStartDirection,
                         testing::Values(StartCase{0, 0.0f, +1, 0.6},
                                         StartCase{1, 0.0f, -1, 0.6},
                                         StartCase{2, 0.0f, +1, 0.5},
                                         StartCase{3, 0.0f, -1, 0.5},
                                         StartCase{4, 0.0f, +1, 0.4},
                                         StartCase{0, 20.0f, +1, 0.6},
                                         StartCase{3, -35.0f, -1, 0.5}));

// --- One sub-step --------------------------------------------------------------------------------

struct SubStepCase {
  double mass1, mass2;
  Vector3Double expected1, expected2;
};

class NPendulumSimulatorDoubleSubStep : public testing::TestWithParam<SubStepCase> {};

// Zero gravity and nodes at rest, so only the constraint pass acts. Link 1 is stretched to 2 and
// link 2 to 3 (rest length 1). The anchor takes no share, so node 1 is pulled to (1, 0, 0); then
// link 2's correction of 2 is shared in proportion to the inverse masses. Link 1 is left longer
// than its rest length: one pass, anchor first, no second sweep.
TEST_P(NPendulumSimulatorDoubleSubStep, OnePassFromTheAnchorOutwards) {
  const SubStepCase c = GetParam();
  NPendulumSimulatorDouble sim({0.0f, 0.0f}, 2, 1.0f, {0, 0, 0}, 0.0f, 0);
  auto nodes = sim.pendulumSections();
  const Vector3Double start1{2, 0, 0}, start2{1, 3, 0};
  PlaceAtRest(nodes[1], start1);
  PlaceAtRest(nodes[2], start2);
  nodes[1].mass = c.mass1;
  nodes[2].mass = c.mass2;

  const double dt = 0.001;
  sim.Simulate(dt);

  EXPECT_EQ(nodes[0].pos, Vector3Double(0, 0, 0));
  const auto near = [](const Vector3Double& actual, const Vector3Double& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
  };
  near(nodes[1].pos, c.expected1, 1e-12);
  near(nodes[2].pos, c.expected2, 1e-12);
  // The velocity is the constrained move over dt.
  near(nodes[1].vel, (c.expected1 - start1) / dt, 1e-8);
  near(nodes[2].vel, (c.expected2 - start2) / dt, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Masses, NPendulumSimulatorDoubleSubStep,
    testing::Values(SubStepCase{NPendulumSimulatorDouble::kNodeMass,
                                NPendulumSimulatorDouble::kNodeMass, {1, 1, 0}, {1, 2, 0}},
                    SubStepCase{0.5, 0.25, {1, 2.0 / 3.0, 0}, {1, 5.0 / 3.0, 0}}));

// --- Simple pendulum -----------------------------------------------------------------------------

struct SwingCase {
  double amplitude;      // degrees from straight down
  double periodFactor;   // period / sqrt(L / g)
};

class NPendulumSimulatorDoubleSwing : public testing::TestWithParam<SwingCase> {};

// One link released at rest swings about the anchor with the pendulum's period, and its single
// constraint holds the length to rounding.
TEST_P(NPendulumSimulatorDoubleSwing, PeriodAndLength) {
  const SwingCase c = GetParam();
  const double length = 0.75, g = 9.81;
  NPendulumSimulatorDouble sim({0.0f, static_cast<float>(-g)}, 1, static_cast<float>(length),
                               {0, 0, 0}, 0.0f, 0);
  NodeDouble& bob = sim.pendulumSections()[1];
  const double theta = c.amplitude * kPi / 180.0;
  PlaceAtRest(bob, {length * std::sin(theta), -length * std::cos(theta), 0});

  // Times at which the bob passes under the anchor moving left, interpolated within a sub-step.
  std::vector<double> crossings;
  double t = 0.0, worstLength = 0.0;
  for (int step = 0; crossings.size() < 4 && step < 5000 * kSubSteps; ++step) {
    const double before = bob.pos.x;
    sim.Simulate(kSubStep);
    t += kSubStep;
    worstLength = std::max(worstLength, std::abs(bob.pos.Magnitude() - length));
    if (before > 0.0 && bob.pos.x <= 0.0) {
      crossings.push_back(t - kSubStep * bob.pos.x / (bob.pos.x - before));
    }
  }
  ASSERT_EQ(crossings.size(), 4u);
  const double period = (crossings[3] - crossings[0]) / 3.0;
  const double expected = c.periodFactor * std::sqrt(length / g);
  EXPECT_NEAR(period, expected, 0.01 * expected);
  EXPECT_LT(worstLength, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NPendulumSimulatorDoubleSwing,
    testing::Values(SwingCase{3.0, 2.0 * kPi},                                  // small swing
                    SwingCase{90.0, 4.0 * EllipticK(std::sin(kPi / 4.0))}));    // released level

// --- Constraints over time -----------------------------------------------------------------------

struct ChainCase {
  int links;
  float length;
  float gravityX, gravityY;
  float angleOffset;
  int index;
};

class NPendulumSimulatorDoubleChain : public testing::TestWithParam<ChainCase> {};

// The last link is projected last and so is exact to rounding; the links before it are disturbed
// only by their outer neighbour's correction within the same sub-step, a tiny fraction of the rest
// length that the next sub-step takes up instead of letting it grow.
TEST_P(NPendulumSimulatorDoubleChain, LinksKeepTheirLengthAfterEverySubStep) {
  const ChainCase c = GetParam();
  NPendulumSimulatorDouble sim({c.gravityX, c.gravityY}, c.links, c.length, {0.5f, 3.0f, 0.0f},
                               c.angleOffset, c.index);
  const double rest = sim.sectionLength();
  const auto nodes = sim.pendulumSections();
  double worstInner = 0.0, worstLast = 0.0;
  for (int step = 0; step < 200 * kSubSteps; ++step) {
    sim.Simulate(kSubStep);
    for (size_t i = 0; i + 2 < nodes.size(); ++i) {
      worstInner = std::max(worstInner, std::abs(Distance(nodes[i].pos, nodes[i + 1].pos) - rest));
    }
    worstLast = std::max(worstLast,
                         std::abs(Distance(nodes[nodes.size() - 2].pos, nodes.back().pos) - rest));
  }
  EXPECT_TRUE(AllFinite(sim));
  EXPECT_LT(worstInner, 1e-4 * rest);
  EXPECT_LT(worstLast, 1e-12 * rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, NPendulumSimulatorDoubleChain,
                         testing::Values(ChainCase{2, 1.0f, 0.0f, -9.81f, 0.0f, 0},
                                         ChainCase{3, 0.5f, 3.0f, -9.81f, 0.0f, 1},
                                         ChainCase{3, 0.5f, 0.0f, -9.81f, 30.0f, 2},
                                         ChainCase{5, 0.3f, -2.0f, -15.0f, -45.0f, 3}));

class NPendulumSimulatorDoubleAnchor : public testing::TestWithParam<glm::vec2> {};

TEST_P(NPendulumSimulatorDoubleAnchor, NeverMoves) {
  const glm::vec3 start{-1.25f, 7.5f, 0.5f};
  NPendulumSimulatorDouble sim(GetParam(), 3, 0.6f, start, 25.0f, 1);
  const NodeDouble& anchor = sim.pendulumSections()[0];
  const Vector3Double startPos{start.x, start.y, start.z};
  for (int step = 0; step < 50; ++step) {
    PhysicsStep(sim);
    ASSERT_EQ(anchor.pos, startPos) << "physics step " << step;
  }
  EXPECT_EQ(anchor.vel, Vector3Double());
  EXPECT_TRUE(AllFinite(sim));
}

INSTANTIATE_TEST_SUITE_P(Gravities, NPendulumSimulatorDoubleAnchor,
                         testing::Values(glm::vec2{0.0f, -9.81f}, glm::vec2{0.0f, 0.0f},
                                         glm::vec2{6.0f, 20.0f}, glm::vec2{-1000.0f, 1000.0f}));

// --- Degenerate chains ---------------------------------------------------------------------------

// A coincident pair gives its constraint no direction: it is left as it is for that sub-step, and
// nothing becomes NaN.
TEST(NPendulumSimulatorDoubleDegenerate, CoincidentPairWithoutGravityStaysPut) {
  NPendulumSimulatorDouble sim({0.0f, 0.0f}, 3, 0.5f, {0, 0, 0}, 0.0f, 0);
  auto nodes = sim.pendulumSections();
  // Link 1 exactly at its length, so that nothing else moves the pair.
  const Vector3Double shared{0.0, -0.5, 0.0};
  PlaceAtRest(nodes[1], shared);
  PlaceAtRest(nodes[2], shared);
  PlaceAtRest(nodes[3], shared);

  PhysicsStep(sim);

  EXPECT_TRUE(AllFinite(sim));
  EXPECT_EQ(nodes[2].pos, shared);
  EXPECT_EQ(nodes[3].pos, shared);
  EXPECT_EQ(nodes[3].vel, Vector3Double());
}

// Under gravity the anchor's link nudges node 1 off node 2 within the first sub-step, and from then
// on the pair's constraint has a direction again and pops the pair out to its length (violently:
// the state is not one that play reaches). Nothing becomes NaN or infinite on the way.
TEST(NPendulumSimulatorDoubleDegenerate, CoincidentPairUnderGravityStaysFinite) {
  NPendulumSimulatorDouble sim({1.0f, -9.81f}, 3, 0.5f, {0, 0, 0}, 10.0f, 0);
  auto nodes = sim.pendulumSections();
  PlaceAtRest(nodes[2], nodes[1].pos);

  for (int step = 0; step < 50; ++step) {
    PhysicsStep(sim);
    ASSERT_TRUE(AllFinite(sim)) << "physics step " << step;
  }
  EXPECT_NEAR(Distance(nodes[2].pos, nodes[3].pos), 0.5, 1e-12);
}

class NPendulumSimulatorDoubleZeroLength : public testing::TestWithParam<glm::vec2> {};

// Links of length zero start every node on the anchor.
TEST_P(NPendulumSimulatorDoubleZeroLength, StaysFinite) {
  NPendulumSimulatorDouble sim(GetParam(), 3, 0.0f, {2, 1, 0}, 30.0f, 0);
  EXPECT_EQ(sim.sectionLength(), 0.0);
  for (int step = 0; step < 20; ++step) PhysicsStep(sim);
  EXPECT_TRUE(AllFinite(sim));
  for (const NodeDouble& n : sim.pendulumSections()) {
    EXPECT_NEAR(Distance(n.pos, {2, 1, 0}), 0.0, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Gravities, NPendulumSimulatorDoubleZeroLength,
                         testing::Values(glm::vec2{0.0f, 0.0f}, glm::vec2{3.0f, -9.81f}));

TEST(NPendulumSimulatorDoubleDegenerate, ZeroSubStepChangesNothing) {
  NPendulumSimulatorDouble sim({0.0f, -9.81f}, 3, 0.5f, {0, 0, 0}, 20.0f, 0);
  PhysicsStep(sim);
  const std::vector<NodeDouble> before(sim.pendulumSections().begin(),
                                       sim.pendulumSections().end());
  sim.Simulate(0.0);
  const auto after = sim.pendulumSections();
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].pos, before[i].pos);
    EXPECT_EQ(after[i].vel, before[i].vel);
  }
}

TEST(NPendulumSimulatorDoubleDegenerate, ChainWithoutLinks) {
  NPendulumSimulatorDouble sim({0.0f, -9.81f}, 0, 0.5f, {1, 2, 3}, 0.0f, 0);
  EXPECT_EQ(sim.sectionLength(), 0.0);
  ASSERT_EQ(sim.pendulumSections().size(), 1u);
  PhysicsStep(sim);
  EXPECT_EQ(sim.pendulumSections()[0].pos, Vector3Double(1, 2, 3));
}
