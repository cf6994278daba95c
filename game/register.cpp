/*
 * Calls the registration function of each game folder listed in the includes, one after another. A
 * new folder needs both its include and its call here, because a function that isn't called leaves
 * its types out of the registry.
 */
#include "game/register.h"

#include "game/autoplay/register_autoplay.h"
#include "game/cinema/register_cinema.h"
#include "game/data/register_data.h"
#include "game/effects/register_effects.h"
#include "game/enemy/register_enemy.h"
#include "game/hand/register_hand.h"
#include "game/hud/register_hud.h"
#include "game/input/register_input.h"
#include "game/level/register_level.h"
#include "game/main/register_main.h"
#include "game/player/register_player.h"
#include "game/windows/register_windows.h"

void RegisterGameTypes() {
  RegisterDataTypes();
  RegisterLevelTypes();
  RegisterPlayerTypes();
  RegisterEnemyTypes();
  RegisterMainTypes();
  RegisterGameInputTypes();
  RegisterHandTypes();
  RegisterHudTypes();
  RegisterEffectTypes();
  RegisterWindowTypes();
  RegisterCinemaTypes();
  RegisterAutoplayTypes();
}
