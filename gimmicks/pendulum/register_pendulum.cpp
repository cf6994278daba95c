/*
 * Registers the link record and then the component that holds a list of them.
 */
#include "gimmicks/pendulum/register_pendulum.h"

#include "engine/core/type_builder.h"
#include "gimmicks/pendulum/pendulum.h"

void RegisterPendulumTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterRecord<Pendulum::Section>("Pendulum.Section");
  r.RegisterComponent<Pendulum>("Pendulum");
}
