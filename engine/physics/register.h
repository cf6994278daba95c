// Registers the physics module's components, records and enums for content.
#pragma once

namespace engine {

void RegisterPhysicsTypes();

}  // namespace engine
