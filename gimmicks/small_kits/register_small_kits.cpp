/*
 * Enters the kits' types in the global registry, tying each C++ type to a name in text. It has to
 * run before anything looks these types up by name.
 */
#include "gimmicks/small_kits/register_small_kits.h"

#include "engine/core/type_builder.h"
#include "gimmicks/small_kits/brasco.h"
#include "gimmicks/small_kits/hole.h"
#include "gimmicks/small_kits/pimara.h"
#include "gimmicks/small_kits/qen.h"
#include "gimmicks/small_kits/ubo.h"

void RegisterSmallKitsTypes() {
  auto& r = engine::TypeRegistry::Global();
  // Each name repeats the namespace and class exactly as the code spells them. The text does not
  // follow a rename in C++, so whatever refers to a type by its registered name depends on this
  // string staying the same.
  r.RegisterComponent<Qen::AnimtionEvent>("Qen.AnimtionEvent");
  r.RegisterComponent<Qen::EatByTRex>("Qen.EatByTRex");
  r.RegisterComponent<Qen::HitableChest>("Qen.HitableChest");
  r.RegisterComponent<Qen::KillOnTrigger>("Qen.KillOnTrigger");
  r.RegisterComponent<Pimara::AttachToHead>("Pimara.AttachToHead");
  r.RegisterComponent<Pimara::AttachToHand>("Pimara.AttachToHand");
  r.RegisterComponent<Pimara::CarouselMovement>("Pimara.CarouselMovement");
  r.RegisterComponent<Pimara::ShakePosition>("Pimara.ShakePosition");
  r.RegisterComponent<brasco::bs_63_bricks>("brasco.bs_63_bricks");
  r.RegisterComponent<brasco::bs_63_bridge>("brasco.bs_63_bridge");
  r.RegisterComponent<brasco::bs_65_hole>("brasco.bs_65_hole");
  // A record and not a component: PolygonPath is a plain struct held by value in
  // PolygonCollider2D's paths.
  r.RegisterRecord<Hole::PolygonPath>("Hole.PolygonPath");
  r.RegisterComponent<Hole::PolygonCollider2D>("Hole.PolygonCollider2D");
  r.RegisterComponent<Hole::OnChangePosition>("Hole.OnChangePosition");
  r.RegisterComponent<Ubo::RotateController>("Ubo.RotateController");
  r.RegisterComponent<Ubo::GokiEvent>("Ubo.GokiEvent");
  r.RegisterComponent<Ubo::CocoSpread>("Ubo.CocoSpread");
  r.RegisterComponent<Ubo::EnemyDeadEvent>("Ubo.EnemyDeadEvent");
  r.RegisterComponent<Ubo::GimicEvents>("Ubo.GimicEvents");
  r.RegisterComponent<Ubo::EnemyDeadCarEvent>("Ubo.EnemyDeadCarEvent");
  r.RegisterComponent<Ubo::FloorMove>("Ubo.FloorMove");
}
