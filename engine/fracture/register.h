// Registers the fracture module's records for content. Calling again is harmless.
#pragma once

namespace engine {

void RegisterFractureTypes();

}  // namespace engine
