/*
 * Ties string names to the C++ types of three headers in the one registry that
 * TypeRegistry::Global() returns. A single call does all the work: the enum goes in first, then
 * the components in three groups, each name paired with its class as the template argument. No
 * component is created and nothing is returned, so the whole effect is on that shared registry.
 */
#include "gimmicks/props/register_props.h"

#include "engine/core/type_builder.h"
#include "gimmicks/props/mini_games.h"
#include "gimmicks/props/props.h"
#include "gimmicks/props/switches.h"

void RegisterPropsTypes() {
  using namespace vesolo_mi;
  auto& r = engine::TypeRegistry::Global();
  // The table is written out by hand, so an enumerator added to DaySetter::DayTime needs a row
  // here as well. Each name is tied to the enumerator and takes its number from props.h: "Evening"
  // gives 2.
  r.RegisterEnum<DaySetter::DayTime>("vesolo_mi.DaySetter.DayTime", {{"Morning", DaySetter::DayTime::Morning},
                                                                     {"Noon", DaySetter::DayTime::Noon},
                                                                     {"Evening", DaySetter::DayTime::Evening},
                                                                     {"Night", DaySetter::DayTime::Night}});
  // Switches and event sources.
  r.RegisterComponent<GimiicButton>("vesolo_mi.GimiicButton");
  // These strings do not follow the class names by themselves. Renaming a class leaves its
  // registered name as it was, and editing the string registers the type under another name.
  r.RegisterComponent<TriggerEventer>("vesolo_mi.TriggerEventer");
  r.RegisterComponent<EnemyTrigger>("vesolo_mi.EnemyTrigger");
  r.RegisterComponent<Death>("vesolo_mi.Death");
  r.RegisterComponent<Squish>("vesolo_mi.Squish");
  r.RegisterComponent<Fat>("vesolo_mi.Fat");
  r.RegisterComponent<Charge>("vesolo_mi.Charge");
  r.RegisterComponent<DeathTimer>("vesolo_mi.DeathTimer");
  r.RegisterComponent<Puzzle>("vesolo_mi.Puzzle");
  r.RegisterComponent<Teleport>("vesolo_mi.Teleport");
  // Props and machines.
  r.RegisterComponent<BlackHoleOrigin>("vesolo_mi.BlackHoleOrigin");
  // The three black hole types work as a set: the range hands bodies to the origin, and the origin
  // swallows receivers.
  r.RegisterComponent<BlackHoleRange>("vesolo_mi.BlackHoleRange");
  r.RegisterComponent<BlackHoleReceiver>("vesolo_mi.BlackHoleReceiver");
  r.RegisterComponent<Cage>("vesolo_mi.Cage");
  r.RegisterComponent<Clicker>("vesolo_mi.Clicker");
  r.RegisterComponent<DaySetter>("vesolo_mi.DaySetter");
  r.RegisterComponent<LightSwitcher>("vesolo_mi.LightSwitcher");
  r.RegisterComponent<Elevator>("vesolo_mi.Elevator");
  r.RegisterComponent<ElevatorButton>("vesolo_mi.ElevatorButton");
  r.RegisterComponent<Dish>("vesolo_mi.Dish");
  r.RegisterComponent<Drill>("vesolo_mi.Drill");
  r.RegisterComponent<Dragon>("vesolo_mi.Dragon");
  r.RegisterComponent<Drop>("vesolo_mi.Drop");
  r.RegisterComponent<Egg>("vesolo_mi.Egg");
  r.RegisterComponent<Chira>("vesolo_mi.Chira");
  r.RegisterComponent<Fishing>("vesolo_mi.Fishing");
  r.RegisterComponent<Fountain>("vesolo_mi.Fountain");
  r.RegisterComponent<Launcher>("vesolo_mi.Launcher");
  r.RegisterComponent<Pipe>("vesolo_mi.Pipe");
  r.RegisterComponent<Puchi>("vesolo_mi.Puchi");
  r.RegisterComponent<Rainbow>("vesolo_mi.Rainbow");
  r.RegisterComponent<RotateCylinder>("vesolo_mi.RotateCylinder");
  r.RegisterComponent<RotateCylinderPusher>("vesolo_mi.RotateCylinderPusher");
  r.RegisterComponent<Scale>("vesolo_mi.Scale");
  r.RegisterComponent<ToiletPaper>("vesolo_mi.ToiletPaper");
  r.RegisterComponent<Train>("vesolo_mi.Train");
  r.RegisterComponent<Trampoline>("vesolo_mi.Trampoline");
  r.RegisterComponent<Turner>("vesolo_mi.Turner");
  // The spelling matches the class in props.h; changing it in the string alone would make the two
  // differ.
  r.RegisterComponent<WalkWithImpluse>("vesolo_mi.WalkWithImpluse");
  // Mini-games and the player's side.
  r.RegisterComponent<MoguraTable>("vesolo_mi.MoguraTable");
  r.RegisterComponent<Mogura>("vesolo_mi.Mogura");
  r.RegisterComponent<Slot>("vesolo_mi.Slot");
  r.RegisterComponent<SlotMachine>("vesolo_mi.SlotMachine");
  r.RegisterComponent<Mirror>("vesolo_mi.Mirror");
  r.RegisterComponent<DummyImage>("vesolo_mi.DummyImage");
  r.RegisterComponent<Sniper>("vesolo_mi.Sniper");
}
