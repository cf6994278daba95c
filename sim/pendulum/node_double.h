// One point mass of the chain solver.
#pragma once

#include "sim/pendulum/vector3_double.h"

class NodeDouble {
 public:
  Vector3Double vel;
  Vector3Double pos;
  // Position at the start of the current sub-step; EndStep derives the velocity from it.
  Vector3Double prevPos;
  // Not read for fixed nodes, which take no share of a constraint's correction.
  double mass = 0.0;
  // The node takes no share of any correction; the solver gives this flag to the anchor only and
  // never predicts the anchor, so it never moves.
  bool isFixed = false;

  // Starts at rest; prevPos starts at pos.
  NodeDouble(const Vector3Double& pos_, double mass_, bool isFixed_)
      : pos(pos_), prevPos(pos_), mass(mass_), isFixed(isFixed_) {}

  // Prediction half of a sub-step: integrates gravity into the velocity, then moves by the new
  // velocity (semi-implicit Euler).
  void StartStep(double dt, const Vector3Double& gravity) {
    vel += gravity * dt;
    prevPos = pos;
    pos += vel * dt;
  }

  // Velocity half of a sub-step: the velocity is what the constrained move implies. dt != 0.
  void EndStep(double dt) { vel = (pos - prevPos) / dt; }
};
