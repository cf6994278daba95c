// Names of the camera module's types, for headers that only pass them around.
#pragma once

namespace engine {

class CameraSystem;
class CameraBrain;
class VirtualCamera;
class FollowZoom;
class ImpulseSource;
class ImpulseListener;
struct Impulse;
struct CameraPose;

}  // namespace engine
