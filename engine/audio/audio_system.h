// AudioSystem: the scene's audio output, its mixer and backend, and the sources' bookkeeping.
//
// Once a frame (OnFrameBegin) the backend is stepped with the unscaled frame time (the null
// backend advances the voices by it), then every registered source reads back its voices: play
// position, and whether its clip or one-shots have ended. Play and Stop act on the mixer at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mixer.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_system.h"

namespace engine {

class AudioSource;
class Scene;

class AudioSystem : public SceneSystem {
 public:
  // Opens the backend; if it cannot open, logs a warning and runs on the null backend.
  AudioSystem(Scene& scene, std::unique_ptr<AudioBackend> backend, AudioConfiguration config = {});
  ~AudioSystem() override;

  Mixer& mixer() { return mixer_; }
  const AudioBackend& backend() const { return *backend_; }
  // Why the requested backend did not open ("" when it did): the run is silent.
  const std::string& openError() const { return openError_; }
  AudioConfiguration configuration() const { return backend_->configuration(); }

  // Reopens the output device with a new configuration (or the same, after the device was lost
  // or changed). Every playing sound stops, as if Stop was called. Raises configurationChanged
  // with whether the device was reopened.
  bool Reset(const AudioConfiguration& config);
  bool ResetDevice() { return Reset(requested_); }
  Event<bool> configurationChanged;

  // The listener's master volume (0..1) and pause, applied to every source.
  float volume() const { return volume_; }
  void setVolume(float v);
  bool paused() const { return paused_; }
  void setPaused(bool p) { paused_ = p; }

  void OnFrameBegin() override;
  // Pushes every source's volume, pitch, loop and pause to its voices (also done each frame).
  void SyncSources();

  // Sources join when they first play and leave when disabled.
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);

 private:
  Scene& scene_;
  Mixer mixer_;
  std::unique_ptr<AudioBackend> backend_;
  std::string openError_;
  AudioConfiguration requested_;
  std::vector<Ref<AudioSource>> sources_;
  float volume_ = 1;
  bool paused_ = false;
};

}  // namespace engine
