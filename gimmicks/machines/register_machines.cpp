/*
 * Enters the machine components, and the enum that one of them uses, in the global type registry
 * under text names. The names are separate from the C++ identifiers, so a class renamed in code
 * must keep its string for prefabs that use it to load. RegisterMachinesTypes has to run before
 * such prefabs are loaded.
 */
#include "gimmicks/machines/register_machines.h"

#include "engine/core/type_builder.h"
#include "gimmicks/machines/break.h"
#include "gimmicks/machines/chase.h"
#include "gimmicks/machines/games.h"
#include "gimmicks/machines/homing_camera.h"
#include "gimmicks/machines/machines.h"
#include "gimmicks/machines/mole.h"

void RegisterMachinesTypes() {
  auto& r = engine::TypeRegistry::Global();
  // These names stand for the values that Conveyor::Start uses as indices into its axis list, so a
  // new direction needs an entry here, in the enum and in that list.
  r.RegisterEnum<Conveyor::Direction>("Conveyor.Direction", {{"Up", Conveyor::Direction::Up},
                                                             {"Down", Conveyor::Direction::Down},
                                                             {"Left", Conveyor::Direction::Left},
                                                             {"Right", Conveyor::Direction::Right},
                                                             {"Forward", Conveyor::Direction::Forward},
                                                             {"Backward", Conveyor::Direction::Backward}});
  r.RegisterComponent<CameraShaker>("CameraShaker");
  r.RegisterComponent<Conveyor>("Conveyor");
  r.RegisterComponent<Factory>("Factory");
  r.RegisterComponent<Car>("Car");
  r.RegisterComponent<Carousel>("Carousel");
  r.RegisterComponent<Sit>("Sit");
  r.RegisterComponent<Loop>("Loop");
  r.RegisterComponent<HomingCamera>("HomingCamera");
  r.RegisterComponent<Circle>("Circle");
  r.RegisterComponent<GimiicButton>("GimiicButton");
  r.RegisterComponent<Buzzer>("Buzzer");
  r.RegisterComponent<TicTacToe>("TicTacToe");
  r.RegisterComponent<mogura>("mogura");
  r.RegisterComponent<Break>("Break");
  r.RegisterComponent<Chase>("Chase");
}
