/*
 * Drives mixer voices on behalf of a component. Play and PlayOneShot start voices and keep only
 * their ids, with 0 meaning no main voice; Sync later reads each voice's state, drops the ended
 * ones and pushes current settings to the rest. The link to the AudioSystem is made on first use
 * through System, and the system clears it when it is destroyed first. Params is the one place
 * where settings become voice parameters, so changes to the fields reach running voices at the
 * next Sync.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"

namespace engine {

AudioSource::~AudioSource() {
  if (system_) {
    Stop();
    system_->Unregister(*this);
  }
}

// A failed lookup is not remembered, so a system added later is found by the next call; only the
// warning is limited to once.
AudioSystem* AudioSource::System() {
  if (!system_) {
    system_ = scene().GetSystem<AudioSystem>();
    if (system_) {
      system_->Register(*this);
    } else if (!warnedNoSystem_) {
      warnedNoSystem_ = true;
      Debug::LogWarning("AudioSource on '" + name() + "': the scene has no AudioSystem; nothing plays");
    }
  }
  return system_;
}

VoiceParams AudioSource::Params(float gainScale) const {
  VoiceParams p;
  const float listener = system_ ? system_->volume() : 1.0f;
  // With volume 0.5, a one-shot scale of 0.8 and a master volume of 0.5, the gain is 0.2. Muting
  // only zeroes the gain; the voice is not stopped.
  p.gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * gainScale * listener;
  p.pitch = std::isfinite(pitch) ? std::max(0.0f, pitch) : 1.0f;
  p.loop = loop;
  p.paused = system_ && system_->paused();
  return p;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on '" + name() + "': cannot play a disabled audio source");
    return;
  }
  AudioSystem* system = System();
  if (!system) return;
  // The old voice is stopped and its id cleared before the clip is tested, so Play without a clip
  // still ends the previous sound.
  if (mainVoice_) system->mixer().Stop(mainVoice_);
  mainVoice_ = 0;
  mainPaused_ = false;
  time_ = 0;
  if (!clip) return;
  mainVoice_ = system->mixer().Start(clip, Params(1));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on '" + name() + "': cannot play a disabled audio source");
    return;
  }
  AudioSystem* system = System();
  if (!system) return;
  VoiceParams p = Params(std::max(0.0f, volumeScale));
  p.loop = false;
  // The scale is stored with the id because Sync recomputes the gain each time. An id of 0 means
  // no voice started, so nothing is recorded.
  if (VoiceId id = system->mixer().Start(std::move(oneShot), p)) oneShots_.push_back({id, std::max(0.0f, volumeScale)});
}

void AudioSource::Stop() {
  if (system_) {
    if (mainVoice_) system_->mixer().Stop(mainVoice_);
    for (const OneShot& o : oneShots_) system_->mixer().Stop(o.voice);
  }
  mainVoice_ = 0;
  mainPaused_ = false;
  time_ = 0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (!mainVoice_ || !system_) return;
  mainPaused_ = true;
  VoiceParams p = Params(1);
  p.paused = true;
  system_->mixer().Set(mainVoice_, p);
}

void AudioSource::UnPause() {
  if (!mainVoice_ || !system_ || !mainPaused_) return;
  mainPaused_ = false;
  // The voice stays paused if the whole system is, since Params carries the system's pause.
  system_->mixer().Set(mainVoice_, Params(1));
}

void AudioSource::setTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  const float length = clip ? clip->length() : 0.0f;
  time_ = std::clamp(seconds, 0.0f, length);
  if (mainVoice_ && system_) system_->mixer().Seek(mainVoice_, time_);
}

void AudioSource::Sync(AudioSystem& system) {
  Mixer& mixer = system.mixer();
  if (mainVoice_) {
    const VoiceStatus s = mixer.Status(mainVoice_);
    if (!s.exists || s.ended) {
      mainVoice_ = 0;
      mainPaused_ = false;
      time_ = 0;
    } else {
      time_ = static_cast<float>(s.seconds);
      VoiceParams p = Params(1);
      p.paused = p.paused || mainPaused_;
      mixer.Set(mainVoice_, p);
    }
  }
  std::erase_if(oneShots_, [&](const OneShot& o) {
    const VoiceStatus s = mixer.Status(o.voice);
    if (!s.exists || s.ended) return true;
    VoiceParams p = Params(o.volumeScale);
    p.loop = false;
    mixer.Set(o.voice, p);
    return false;
  });
}

// Unlike Stop, this leaves the mixer alone: AudioSystem::Reset has already stopped the voices
// there.
void AudioSource::Forget() {
  mainVoice_ = 0;
  mainPaused_ = false;
  time_ = 0;
  oneShots_.clear();
}

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop);
}

}  // namespace engine
