// What the level scripts look for at the other end of a contact.
#pragma once

#include "engine/core/component.h"
#include "engine/physics/fwd.h"

class Enemy;

namespace level_scripts {

// The nearest Enemy on the collider's object or above it, or null.
Enemy* EnemyOf(const engine::Collider* collider);
// The same, only while that enemy is alive.
Enemy* LivingEnemyOf(const engine::Collider* collider);
// True when the collider belongs to the punching hand (a Hand above it, or the "Player" layer).
bool IsHand(const engine::Collider* collider);

}  // namespace level_scripts
