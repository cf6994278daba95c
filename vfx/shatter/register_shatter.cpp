/*
 * Registers the three shatter components under their class names, so the type registry can find
 * the window wall, ice and particle types by string.
 */
#include "vfx/shatter/register_shatter.h"

#include "engine/core/type_builder.h"
#include "vfx/shatter/ice_controller.h"
#include "vfx/shatter/window_wall_controller.h"

void RegisterShatterTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<WindowWallController>("WindowWallController");
  r.RegisterComponent<IceController>("IceController");
  r.RegisterComponent<EnemyAlivingParticleController>("EnemyAlivingParticleController");
}
