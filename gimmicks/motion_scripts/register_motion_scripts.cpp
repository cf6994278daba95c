/*
 * Adds thirteen component classes to the process-wide type registry, each under a string equal to
 * its class name, so that a type can be found by that string. Nothing is created here; a class
 * left out of the list has no entry under its name.
 */
#include "gimmicks/motion_scripts/register_motion_scripts.h"

#include "engine/core/type_builder.h"
#include "gimmicks/motion_scripts/builders.h"
#include "gimmicks/motion_scripts/movers.h"
#include "gimmicks/motion_scripts/spinners.h"

void RegisterMotionScriptsTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<bs_2_clock>("bs_2_clock");
  r.RegisterComponent<Ring>("Ring");
  r.RegisterComponent<RingChild>("RingChild");
  r.RegisterComponent<Rings>("Rings");
  r.RegisterComponent<TemplateFactory>("TemplateFactory");
  r.RegisterComponent<Doge>("Doge");
  r.RegisterComponent<UFO>("UFO");
  r.RegisterComponent<Mover>("Mover");
  r.RegisterComponent<dv_1>("dv_1");
  r.RegisterComponent<dv_10>("dv_10");
  r.RegisterComponent<BigHead>("BigHead");
  r.RegisterComponent<HoleGroundJumpingEnemy>("HoleGroundJumpingEnemy");
  r.RegisterComponent<GoodByeDeathPerson>("GoodByeDeathPerson");
}
