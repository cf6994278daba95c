/*
 * Makes this folder's performance components known to the engine by name: one call enters each
 * type in the registry that TypeRegistry::Global returns, under a string equal to its class name.
 */
#include "gimmicks/performances/register_performances.h"

#include "engine/core/type_builder.h"
#include "gimmicks/performances/performances.h"

// Must run before anything looks one of these types up by name. A component missing from this list
// is not registered here.
void RegisterPerformancesTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<ConeWalkTween>("ConeWalkTween");
  r.RegisterComponent<ConeBehavior>("ConeBehavior");
  r.RegisterComponent<CraneBehavior>("CraneBehavior");
  r.RegisterComponent<MandaraMover>("MandaraMover");
  r.RegisterComponent<ShadowCloneJutsu>("ShadowCloneJutsu");
  r.RegisterComponent<Fight>("Fight");
  r.RegisterComponent<PartnerDieFight>("PartnerDieFight");
  r.RegisterComponent<ExprodeBreakable>("ExprodeBreakable");
  r.RegisterComponent<DogezaFrog>("DogezaFrog");
  r.RegisterComponent<CartainBehavior>("CartainBehavior");
  r.RegisterComponent<BalloonBehavior>("BalloonBehavior");
  r.RegisterComponent<GiveUpAnimation>("GiveUpAnimation");
  r.RegisterComponent<PlayAnimation>("PlayAnimation");
  r.RegisterComponent<SetRandomEnemyAnimation>("SetRandomEnemyAnimation");
}
