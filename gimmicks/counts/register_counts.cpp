/*
 * Enters the kit's types in the global type registry under fixed names. RegisterRecord takes the
 * plain structs that components hold as field values, RegisterComponent the classes derived from
 * engine::Component. The names are spelled out as strings, so renaming a C++ class leaves its
 * registered name unchanged.
 */
#include "gimmicks/counts/register_counts.h"

#include "engine/core/type_builder.h"
#include "gimmicks/counts/counts.h"
#include "gimmicks/counts/moles.h"


void RegisterCountsTypes() {
  using namespace Orvane::Tobrin;
  auto& r = engine::TypeRegistry::Global();
  r.RegisterRecord<WaitingEnemy>("Orvane.Tobrin.WaitingEnemy");
  // Nests a WaitingEnemy, and is itself held in a list by EnemyWipeoutActiveHandler.
  r.RegisterRecord<WaitingEnemyCondition>("Orvane.Tobrin.WaitingEnemyCondition");
  r.RegisterComponent<EnemyWipeoutActiveHandler>("Orvane.Tobrin.EnemyWipeoutActiveHandler");
  r.RegisterComponent<EnemyWipeoutAnimatorHandler>("Orvane.Tobrin.EnemyWipeoutAnimatorHandler");
  r.RegisterComponent<Landing>("Orvane.Tobrin.Landing");
  r.RegisterComponent<ForceLookAt>("Orvane.Tobrin.ForceLookAt");
  r.RegisterComponent<ForceSetConstraintsNone>("Orvane.Tobrin.ForceSetConstraintsNone");
  r.RegisterComponent<Shield>("Orvane.Tobrin.Shield");
  r.RegisterComponent<ContinuousRotation>("Orvane.Tobrin.ContinuousRotation");
  r.RegisterComponent<FreezeRotation>("Orvane.Tobrin.FreezeRotation");
  r.RegisterComponent<InitialAngularVelocity>("Orvane.Tobrin.InitialAngularVelocity");
  r.RegisterComponent<WhackAMole>("Orvane.Tobrin.WhackAMole");
  r.RegisterComponent<Mogura2Manager>("Orvane.Tobrin.Mogura2Manager");
  r.RegisterComponent<Mogura2>("Orvane.Tobrin.Mogura2");
}
