/*
 * Adds the lamp and its manager to the global type registry under their class names.
 */
#include "vfx/lights/register_lights.h"

#include "engine/core/type_builder.h"
#include "vfx/lights/search_light.h"

void RegisterLightsTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<SearchLight>("SearchLight");
  r.RegisterComponent<SearchLightVisualManager>("SearchLightVisualManager");
}
