/*
 * Registers InputManager with the global type registry under its own name.
 */
#include "game/input/register_input.h"

#include "engine/core/type_builder.h"
#include "game/input/input_manager.h"

void RegisterGameInputTypes() {
  engine::TypeRegistry::Global().RegisterComponent<InputManager>("InputManager");
}
