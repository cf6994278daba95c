/*
 * Puts the strike marker component into the global type registry under its string name.
 */
#include "game/autoplay/register_autoplay.h"

#include "engine/core/reflection.h"
#include "engine/core/type_builder.h"
#include "game/autoplay/autoplay_target.h"

void RegisterAutoplayTypes() { engine::TypeRegistry::Global().RegisterComponent<AutoplayTarget>("AutoplayTarget"); }
