// Position-based solver of a hanging chain of equal point masses.
//
// Node 0 is the fixed anchor; node i (i >= 1) is the end of link i. Neighbours are held at
// sectionLength() by rigid distance constraints, projected in one pass from the anchor outwards per
// sub-step. The solver has no damping and does not react to anything but gravity. It moves points
// only; turning them into the visible chain is its owner's work.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "sim/pendulum/node_double.h"
#include "sim/pendulum/vector3_double.h"

class NPendulumSimulatorDouble {
 public:
  // Mass of every free node: the single-precision 0.1 widened to double.
  static constexpr double kNodeMass = static_cast<double>(0.1f);

  // Builds a chain of numberOfPendulumSections links of `length` each, hanging from startPos.
  // The first link points along (+1 or -1, 0.6 - 0.1 * floor(index / 2), 0) normalised (right for an
  // even index, left for an odd one), and each following link is turned about +z by
  // startAngleOffset degrees from the one before (positive turns +x towards +y). gravity acts in the
  // x-y plane. numberOfPendulumSections >= 0.
  //
  // The owner reseeds the engine's shared random generator with seed() when it builds the chain;
  // the solver itself draws no random numbers and stays free of the engine.
  NPendulumSimulatorDouble(glm::vec2 gravity, int32_t numberOfPendulumSections, float length,
                           glm::vec3 startPos, float startAngleOffset, int32_t index);

  // Advances the chain by one sub-step of dt seconds. A zero dt leaves the chain untouched (there
  // is no velocity to derive from a step of no time).
  void Simulate(double dt);

  // Node 0 is the anchor. The nodes may be edited in place; the chain's size is fixed.
  std::span<NodeDouble> pendulumSections() { return _pendulumSections; }
  std::span<const NodeDouble> pendulumSections() const { return _pendulumSections; }

  // Total chain length: number of links times link length.
  double pendulumLength() const { return _pendulumLength; }
  int32_t numberOfPendulumSections() const { return _numberOfPendulumSections; }
  int32_t seed() const { return _seed; }
  // Rest length of every link; 0 for a chain without links.
  double sectionLength() const {
    return _numberOfPendulumSections > 0 ? _pendulumLength / _numberOfPendulumSections : 0.0;
  }

  // Gravity (x, y, 0), read by every sub-step.
  Vector3Double _gravity;

 private:
  std::vector<NodeDouble> _pendulumSections;
  double _pendulumLength = 0.0;
  int32_t _numberOfPendulumSections = 0;
  int32_t _seed = 0;
};
