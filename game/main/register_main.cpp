/*
 * Registers the Test enumeration first, then the Main component, in the global registry.
 */
#include "game/main/register_main.h"

#include "engine/core/type_builder.h"
#include "game/main/ab_tests.h"
#include "game/main/main.h"

void RegisterMainTypes() {
  AbTests::RegisterTypes();
  engine::TypeRegistry::Global().RegisterComponent<Main>("Main");
}
