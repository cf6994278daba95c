/*
 * Enters the hand component in the global type registry.
 */
#include "game/hand/register_hand.h"

#include "engine/core/type_builder.h"
#include "game/hand/hand.h"

void RegisterHandTypes() { engine::TypeRegistry::Global().RegisterComponent<Hand>("Hand"); }
