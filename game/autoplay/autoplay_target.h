// AutoplayTarget: a level's note to the autoplay bot that this object must be struck (a button, a
// bomb, a target on a path) and when. Data only: the bot reads it, the level never calls it.
//
// While any marked object is active, due and has strikes left, the bot presses on the lowest
// `order` one (the first in the hierarchy among equals) before any enemy; a moving one is led
// like a moving enemy, and one off the screen waits.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

class AutoplayTarget : public engine::Component {
 public:
  int order = 0;                        // lower is struck first
  float after = 0;                      // seconds of level time before the first strike
  int strikes = 1;                      // strikes to make; 0 leaves it to the player alone
  float pause = 0;                      // extra seconds to wait after each strike (a chain plays out)
  engine::Vector3 offset{0, 0, 0};      // world offset of the aim point from the object's position

  static void Reflect(engine::TypeBuilder<AutoplayTarget>& t);
};
