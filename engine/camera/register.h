// Registers the virtual-camera components and enums for content. Calling again is harmless.
#pragma once

namespace engine {

void RegisterCameraTypes();

}  // namespace engine
