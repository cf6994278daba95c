// The player's two switches, reached from the settings control beside the hands button and kept
// across runs.
//
// Sound is the system service's saved `soundEnabled`: off silences the whole audio output.
// Vibration is a preference of the game's own (`kVibrationKey` in the preference store, on when
// never set) that the haptic emphasis of hits follows. The service's own vibration switch, which
// the game turns on at every start, is left alone: it gates the service's vibrations, not these.
#pragma once

namespace engine {
class Scene;
}

namespace PlayerSwitches {

inline constexpr const char* kVibrationKey = "Game.VibrationEnabled";

// Through the running game's system service; on when there is none.
bool SoundOn();
void SetSound(bool on);
bool VibrationOn(engine::Scene& scene);
void SetVibration(engine::Scene& scene, bool on);

// The haptic emphasis of a hit, through the scene's haptics: not in development runs and not
// while the player has vibration off.
void PlayHitEmphasis(engine::Scene& scene, float amplitude, float frequency);

}  // namespace PlayerSwitches
