// Puts the engine's systems into the game scene in the frame order they need.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/core/scene.h"
#include "engine/platform/device_profile.h"
#include "engine/platform/haptics.h"

namespace engine {
class Haptics;
class Window;
class Resources;
}  // namespace engine

namespace app {

// Everything the registry must know before content loads.
void RegisterAllTypes();

struct EngineSetup {
  // In: where a headless run of a device with a vibrator records what it would have felt.
  std::filesystem::path hapticsRecord;

  engine::DeviceProfile device;
  std::unique_ptr<engine::Haptics> haptics;  // lent to the scene as a service
  engine::Window* window = nullptr;  // null when headless
  engine::Resources* resources = nullptr;
  std::string soundOff;  // why a window run has no sound output ("" when it has)
};

// Adds, in this order: window (not headless), scripted input, input, UI events, resources,
// physics, tweens, animation, cameras, audio, overlay queue, canvases, renderer. Returns "" or a
// usage error (a bad --device, --input or --screenshot) for the caller to print.
std::string InstallEngine(engine::Scene& scene, const Options& options, const std::filesystem::path& assetRoot,
                          EngineSetup& out);

}  // namespace app
