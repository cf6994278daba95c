// The hand windows the game flow opens: the select-hand window during a level and the reward-hand
// window after one.
#pragma once

#include "game/windows/select_hand_window.h"
#include "game/windows/ui_reward_hand_window.h"
