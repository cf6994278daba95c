#include "sim/pendulum/n_pendulum_simulator_double.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace {

// Rotation about +z by `degrees`, in single precision like the rest of the starting pose.
glm::vec3 TurnAboutZ(glm::vec3 v, float degrees) {
  const float radians = degrees * (std::numbers::pi_v<float> / 180.0f);
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Floor division, so that negative indices keep stepping the slope by one pair each.
int32_t FloorHalf(int32_t index) { return index >= 0 ? index / 2 : -((1 - index) / 2); }

}  // namespace

NPendulumSimulatorDouble::NPendulumSimulatorDouble(glm::vec2 gravity,
                                                   int32_t numberOfPendulumSections, float length,
                                                   glm::vec3 startPos, float startAngleOffset,
                                                   int32_t index)
    : _gravity(gravity.x, gravity.y, 0.0),
      _pendulumLength(static_cast<double>(numberOfPendulumSections) * length),
      _numberOfPendulumSections(numberOfPendulumSections) {
  assert(numberOfPendulumSections >= 0);
  _pendulumSections.reserve(static_cast<size_t>(numberOfPendulumSections) + 1);
  _pendulumSections.emplace_back(Vector3Double(startPos.x, startPos.y, startPos.z), 0.0, true);

  // The starting pose is laid out in single precision, like the scene positions it starts from.
  const float side = index % 2 == 0 ? 1.0f : -1.0f;
  const float slope = 0.6f - 0.1f * static_cast<float>(FloorHalf(index));
  glm::vec3 direction{side, slope, 0.0f};
  direction /= std::sqrt(direction.x * direction.x + direction.y * direction.y);
  glm::vec3 position = startPos;
  const float step =
      numberOfPendulumSections > 0 ? static_cast<float>(_pendulumLength / numberOfPendulumSections)
                                   : 0.0f;
  for (int32_t i = 1; i <= numberOfPendulumSections; ++i) {
    position += direction * step;
    _pendulumSections.emplace_back(Vector3Double(position.x, position.y, position.z), kNodeMass,
                                   false);
    direction = TurnAboutZ(direction, startAngleOffset);
  }
}

void NPendulumSimulatorDouble::Simulate(double dt) {
  if (dt == 0.0) return;
  const size_t count = _pendulumSections.size();
  if (count < 2) return;  // the anchor alone never moves
  NodeDouble* nodes = _pendulumSections.data();
  const double rest = sectionLength();

  // One sub-step is: predict every free node, then one Gauss-Seidel pass over the pairs from the
  // anchor outwards, then take every free node's velocity. The three sweeps are fused into one here
  // with the same result: a node is predicted just before the first pair that reads it, and its
  // velocity is taken just after the last pair that moves it. Fused, the chain's positions stay in
  // registers from pair to pair, which is what bounds the cost of a sub-step.
  Vector3Double aPos = nodes[0].pos;
  double wa = nodes[0].isFixed ? 0.0 : 1.0 / nodes[0].mass;
  for (size_t i = 0; i + 1 < count; ++i) {
    NodeDouble& b = nodes[i + 1];
    b.StartStep(dt, _gravity);
    Vector3Double bPos = b.pos;
    const double wb = b.isFixed ? 0.0 : 1.0 / b.mass;
    const Vector3Double d = bPos - aPos;
    const double l = d.Magnitude();
    // Coincident nodes give the constraint no direction, and two fixed nodes cannot be moved:
    // such a pair is left as it is for this sub-step. Otherwise the pair ends exactly at rest
    // length, and the next pair's correction then disturbs it by a little, which the next sub-step
    // takes up.
    if (l != 0.0 && wa + wb != 0.0) {
      // (rest - l) / l / (wa + wb), with one division fewer on the pass's serial chain.
      const double c = (rest - l) / (l * (wa + wb));
      aPos -= d * wa * c;
      bPos += d * wb * c;
    }
    nodes[i].pos = aPos;
    b.pos = bPos;
    if (i > 0) nodes[i].EndStep(dt);
    aPos = bPos;
    wa = wb;
  }
  nodes[count - 1].EndStep(dt);
}
