/*
 * Runs the registration function of one gimmick kit after another, so that a single call makes the
 * component types of all the listed kits known.
 */
#include "gimmicks/register.h"

#include "gimmicks/broadcast/register_broadcast.h"
#include "gimmicks/counts/register_counts.h"
#include "gimmicks/level_scripts/register_level_scripts.h"
#include "gimmicks/listeners/register_listeners.h"
#include "gimmicks/look_scripts/register_look_scripts.h"
#include "gimmicks/machines/register_machines.h"
#include "gimmicks/motion_scripts/register_motion_scripts.h"
#include "gimmicks/pendulum/register_pendulum.h"
#include "gimmicks/performances/register_performances.h"
#include "gimmicks/props/register_props.h"
#include "gimmicks/reactions/register_reactions.h"
#include "gimmicks/small_kits/register_small_kits.h"
#include "gimmicks/tweens/register_tweens.h"

// A new kit needs two changes here: its header among the includes and its call in this list. The
// calls pass nothing to one another; the reactions kit, for one, writes straight into the global
// type registry.
void RegisterGimmickTypes() {
  RegisterPendulumTypes();
  RegisterReactionsTypes();
  RegisterMachinesTypes();
  RegisterBroadcastTypes();
  RegisterListenersTypes();
  RegisterTweensTypes();
  RegisterPropsTypes();
  RegisterCountsTypes();
  RegisterPerformancesTypes();
  RegisterSmallKitsTypes();
  RegisterMotionScriptsTypes();
  RegisterLevelScriptsTypes();
  RegisterLookScriptsTypes();
}
