// Names of the platform module's types, for headers that only pass them around.
#pragma once

namespace engine {

class Window;
struct WindowSettings;
struct DeviceProfile;
class Haptics;
class FingerPointerIds;

}  // namespace engine
