/*
 * Reads and writes each switch at its store on every call and caches nothing: sound goes through
 * the running game's system service, vibration through the scene's preference store. When the
 * store is absent, the switch reads as on and setting it does nothing.
 */
#include "game/settings/player_switches.h"

#include "engine/core/debug.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"
#include "engine/platform/haptics.h"
#include "game/main/main.h"
#include "services/system_service.h"

namespace PlayerSwitches {

namespace {
// Null both before Main exists and when its systemService is empty, so callers check the result.
Orvane::HyperCasual::SystemService* Service() {
  return Main::instance ? Main::instance->systemService.get() : nullptr;
}
}  // namespace

bool SoundOn() {
  const auto* service = Service();
  return !service || service->SoundEnabled();
}

void SetSound(bool on) {
  if (auto* service = Service()) service->SetEnableSound(on);
}

bool VibrationOn(engine::Scene& scene) {
  const engine::PlayerPrefs* prefs = scene.GetService<engine::PlayerPrefs>();
  return !prefs || prefs->GetInt(kVibrationKey, 1) != 0;
}

void SetVibration(engine::Scene& scene, bool on) {
  engine::PlayerPrefs* prefs = scene.GetService<engine::PlayerPrefs>();
  if (!prefs) return;
  prefs->SetInt(kVibrationKey, on ? 1 : 0);
  prefs->Save();
}

void PlayHitEmphasis(engine::Scene& scene, float amplitude, float frequency) {
  if (engine::Debug::isDevelopment() || !VibrationOn(scene)) return;
  if (engine::Haptics* haptics = scene.GetService<engine::Haptics>()) haptics->PlayEmphasis(amplitude, frequency);
}

}  // namespace PlayerSwitches
