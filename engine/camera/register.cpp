/*
 * Makes the camera module's components and the ImpulseShape enum known to the global type registry
 * under fixed names.
 */
#include "engine/camera/register.h"

#include "engine/camera/camera_brain.h"
#include "engine/camera/follow_zoom.h"
#include "engine/camera/impulse.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/type_builder.h"

namespace engine {

void RegisterCameraTypes() {
  auto& registry = TypeRegistry::Global();
  // These strings are separate from the C++ names: renaming an enumerator leaves its registered
  // name as it was, and a new shape needs an entry here to be registered.
  registry.RegisterEnum<ImpulseShape>("ImpulseShape", {{"Bump", ImpulseShape::Bump},
                                                       {"Recoil", ImpulseShape::Recoil},
                                                       {"Rumble", ImpulseShape::Rumble},
                                                       {"Explosion", ImpulseShape::Explosion}});
  registry.RegisterComponent<VirtualCamera>("VirtualCamera");
  registry.RegisterComponent<CameraBrain>("CameraBrain");
  registry.RegisterComponent<FollowZoom>("FollowZoom");
  registry.RegisterComponent<ImpulseSource>("ImpulseSource");
  registry.RegisterComponent<ImpulseListener>("ImpulseListener");
}

}  // namespace engine
