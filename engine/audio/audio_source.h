// AudioSource: plays clips through the scene's AudioSystem.
//
// Play starts the clip from the start (restarting it), PlayOneShot layers a clip on top without
// touching the main clip, Stop ends both. isPlaying is true while the main clip or a one-shot
// plays; time is the main clip's position in seconds, read back once a frame and reset to 0 when
// the clip ends. A source stops when it is disabled or destroyed.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate, >= 0
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();

  bool isPlaying() const { return (mainVoice_ != 0 && !mainPaused_) || !oneShots_.empty(); }
  float time() const { return time_; }
  void setTime(float seconds);

  static void Reflect(TypeBuilder<AudioSource>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* System();
  VoiceParams Params(float gainScale) const;
  // Reads back the voices' state and pushes the current settings (the system's frame step).
  void Sync(AudioSystem& system);
  // The system reset the device: every voice is gone.
  void Forget();

  VoiceId mainVoice_ = 0;
  bool mainPaused_ = false;
  float time_ = 0;
  struct OneShot {
    VoiceId voice;
    float volumeScale;
  };
  std::vector<OneShot> oneShots_;
  AudioSystem* system_ = nullptr;
  bool warnedNoSystem_ = false;
};

// The listening point of the scene; the AudioSystem's volume and pause stand for it.
class AudioListener : public Component {
 public:
  static void Reflect(TypeBuilder<AudioListener>&) {}
};

}  // namespace engine
