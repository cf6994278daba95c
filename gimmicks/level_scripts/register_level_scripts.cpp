/*
 * Hands the level-script components to the process-wide type registry, each paired with the string
 * it is registered under, and keeps no state of its own.
 */
#include "gimmicks/level_scripts/register_level_scripts.h"

#include "engine/core/type_builder.h"
#include "gimmicks/level_scripts/body_settings.h"
#include "gimmicks/level_scripts/kills.h"
#include "gimmicks/level_scripts/launchers.h"
#include "gimmicks/level_scripts/rubber_cup.h"

// The registry is given the string and not the C++ identifier, so renaming a class leaves its
// registered name alone until the string is edited too. A new level script needs its own line
// here.
void RegisterLevelScriptsTypes() {
  auto& r = engine::TypeRegistry::Global();
  // Kills and kill-driven events.
  r.RegisterComponent<dv_7_hand>("dv_7_hand");
  r.RegisterComponent<dv_11>("dv_11");
  r.RegisterComponent<OstelKillGimmick>("OstelKillGimmick");
  r.RegisterComponent<OstelExplosive>("OstelExplosive");
  r.RegisterComponent<OstelKillCountEvent>("OstelKillCountEvent");
  r.RegisterComponent<OstelGravityEnableEvent>("OstelGravityEnableEvent");
  r.RegisterComponent<OstelSetActiveEvent>("OstelSetActiveEvent");
  r.RegisterComponent<FireTrigger1>("FireTrigger1");
  r.RegisterComponent<CannonHuman>("CannonHuman");
  r.RegisterComponent<dv_4_Train>("dv_4_Train");
  // The manager and the cup are separate components: the manager copies a template and looks on
  // the copy for the cup.
  r.RegisterComponent<dv_6_RubberCupManager>("dv_6_RubberCupManager");
  r.RegisterComponent<dv_6_RubberCup>("dv_6_RubberCup");
  // Declared in launchers.h beside the other spawners, although it is registered with this group.
  r.RegisterComponent<dv_13>("dv_13");
  // Teleports, launches and spawns.
  r.RegisterComponent<EnemyPortal>("EnemyPortal");
  r.RegisterComponent<PortalA>("PortalA");
  // Has no behaviour, yet must be registered for an object to carry it as a mark.
  r.RegisterComponent<PortalB>("PortalB");
  r.RegisterComponent<TriggerTrain>("TriggerTrain");
  r.RegisterComponent<Pitcher>("Pitcher");
  r.RegisterComponent<Fountain>("Fountain");
  r.RegisterComponent<Jump>("Jump");
  r.RegisterComponent<JumpChick>("JumpChick");
  r.RegisterComponent<PulleyController>("PulleyController");
  // Rigid-body and collider settings.
  r.RegisterComponent<PhysicsIgnore>("PhysicsIgnore");
  r.RegisterComponent<ConstraintsUnlocker>("ConstraintsUnlocker");
  r.RegisterComponent<RigidbodySettings>("RigidbodySettings");
  r.RegisterComponent<UnkinematicTrigger>("UnkinematicTrigger");
  r.RegisterComponent<DoNotUseRagdollCollider>("DoNotUseRagdollCollider");
  r.RegisterComponent<Clock>("Clock");
  r.RegisterComponent<blood>("blood");
  r.RegisterComponent<SlowTime>("SlowTime");
}
