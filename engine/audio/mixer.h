// Mixer: the playing voices and how they are summed into an output buffer.
//
// Shared between the main thread, which starts, changes and stops voices and reads their
// positions, and the backend, which mixes (an audio thread) or only advances (the null backend).
// Every call takes the one lock; the lock is held for one buffer's mix at most. Ended voices keep
// their clip until the main thread collects them, so clips are only released on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

using VoiceId = std::uint64_t;  // 0 is none

struct VoiceParams {
  float gain = 1;   // linear
  float pitch = 1;  // playback rate; 0 holds the position
  bool loop = false;
  bool paused = false;
};

struct VoiceStatus {
  bool exists = false;  // started and not yet collected
  bool ended = false;   // a non-looping voice ran past its end
  double seconds = 0;   // play position in the clip
};

class Mixer {
 public:
  VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double startSeconds = 0);
  void Set(VoiceId id, const VoiceParams& params);
  void Seek(VoiceId id, double seconds);
  void Stop(VoiceId id);
  void StopAll();
  VoiceStatus Status(VoiceId id) const;
  // Drops ended voices (their clips are released here, on the caller's thread).
  void CollectEnded();
  int voiceCount() const;

  // Sums the voices into `out` (frames × channels floats, interleaved, overwritten) at the given
  // output rate and advances them. The sum goes through a peak limiter: no sample leaves above
  // `kLimiterCeiling`.
  void Mix(float* out, int frames, int channels, int sampleRate);
  static constexpr float kLimiterCeiling = 0.89f;         // -1 dBFS
  static constexpr float kLimiterReleaseSeconds = 0.25f;  // time constant of the gain's return to 1
  float limiterGain() const;
  // Advances the voices by `seconds` without output.
  void Advance(double seconds);

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    double position = 0;  // in clip frames
    bool ended = false;
  };
  void Step(Voice& v, double frames);
  void Limit(float* out, int frames, int channels, int sampleRate);
  Voice* Find(VoiceId id);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  float limiterGain_ = 1;  // touched by Mix only
};

}  // namespace engine
