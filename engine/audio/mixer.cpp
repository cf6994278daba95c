/*
 * Sums playing clips into one interleaved float buffer, resampling each by linear interpolation
 * and limiting the peaks of the sum. Start puts a voice into voices_ and returns its id; later
 * calls look the voice up by that id and do nothing when it is no longer there. Mix and Advance
 * both move positions through Step, which marks a voice ended but leaves it in the list until
 * Stop, StopAll or CollectEnded takes it out. The public methods take mutex_, while Find, Step and
 * Limit rely on their caller holding it.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The caller must hold mutex_ and drop the pointer before unlocking, since adding or erasing a
// voice can move the others in memory.
Mixer::Voice* Mixer::Find(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

VoiceId Mixer::Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double startSeconds) {
  // An empty clip is turned away here, because Step wraps by the frame count and Mix reads at
  // least one frame of each voice it plays.
  if (!clip || clip->frameCount() == 0) return 0;
  std::lock_guard lock(mutex_);
  Voice v;
  v.id = nextId_++;
  // Converts seconds to clip frames, so 0.5 s of a 44100 Hz clip is position 22050. This has to
  // come before the clip is moved into the voice.
  v.position = std::clamp(startSeconds, 0.0, static_cast<double>(clip->length())) * clip->frequency();
  v.clip = std::move(clip);
  v.params = params;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::Set(VoiceId id, const VoiceParams& params) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->params = params;
}

void Mixer::Seek(VoiceId id, double seconds) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id))
    if (!v->ended) v->position = std::clamp(seconds * v->clip->frequency(), 0.0, static_cast<double>(v->clip->frameCount()));
}

void Mixer::Stop(VoiceId id) {
  std::shared_ptr<const AudioClip> release;  // dropped after the lock
  std::lock_guard lock(mutex_);
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  release = std::move(it->clip);
  voices_.erase(it);
}

void Mixer::StopAll() {
  // Declared before the lock, so it is destroyed after the unlock and freeing clips does not hold
  // up a mix.
  std::vector<Voice> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(voices_);
}

VoiceStatus Mixer::Status(VoiceId id) const {
  std::lock_guard lock(mutex_);
  // An ended voice reports the full clip length. An id that is not in the list gives the default
  // status, with exists false.
  for (const Voice& v : voices_)
    if (v.id == id) return {true, v.ended, v.ended ? v.clip->length() : v.position / v.clip->frequency()};
  return {};
}

void Mixer::CollectEnded() {
  // As in StopAll, declared ahead of the lock so that the clips are released once the mutex is
  // free.
  std::vector<Voice> ended;
  std::lock_guard lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->ended) {
      ended.push_back(std::move(*it));
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

float Mixer::limiterGain() const {
  std::lock_guard lock(mutex_);
  return limiterGain_;
}

int Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

void Mixer::Step(Voice& v, double frames) {
  const double length = v.clip->frameCount();
  v.position += frames;
  if (v.position >= length) {
    if (v.params.loop) {
      // The remainder keeps the overshoot, so a loop stays in time: with length 1000, position 998
      // plus 5 becomes 3. It also copes with a step longer than the whole clip.
      v.position = std::fmod(v.position, length);
    } else {
      v.position = length;
      v.ended = true;
    }
  }
}

void Mixer::Advance(double seconds) {
  // Written as a negation so that NaN is refused along with zero and negative times.
  if (!(seconds > 0)) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (!v.ended && !v.params.paused) Step(v, seconds * v.clip->frequency() * std::max(0.0f, v.params.pitch));
}

void Mixer::Mix(float* out, int frames, int channels, int sampleRate) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
  if (frames <= 0 || channels <= 0 || sampleRate <= 0) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.ended || v.params.paused) continue;
    const AudioClip& clip = *v.clip;
    const int cc = clip.channels();
    const int length = clip.frameCount();
    const float* s = clip.samples().data();
    // Clip frames per output frame: a 22050 Hz clip played at 44100 Hz with pitch 1 moves 0.5 each
    // time. A negative pitch counts as 0 and holds the position.
    const double step = static_cast<double>(clip.frequency()) / sampleRate * std::max(0.0f, v.params.pitch);
    const float gain = v.params.gain;
    for (int f = 0; f < frames && !v.ended; ++f) {
      const int i0 = static_cast<int>(v.position);
      // The last frame has no successor, so a loop blends towards frame 0 and a one-shot repeats
      // its last frame instead of reading past the samples.
      const int i1 = i0 + 1 < length ? i0 + 1 : (v.params.loop ? 0 : i0);
      const float t = static_cast<float>(v.position - i0);
      for (int c = 0; c < channels; ++c) {
        // Mono goes to every output channel. A clip with fewer channels than the output repeats
        // its last one, and surplus clip channels are left out, except that stereo into mono is
        // averaged below.
        const int sc = cc == 1 ? 0 : std::min(c, cc - 1);
        float a = s[static_cast<std::size_t>(i0) * cc + sc], b = s[static_cast<std::size_t>(i1) * cc + sc];
        if (channels == 1 && cc == 2) {
          a = 0.5f * (s[static_cast<std::size_t>(i0) * 2] + s[static_cast<std::size_t>(i0) * 2 + 1]);
          b = 0.5f * (s[static_cast<std::size_t>(i1) * 2] + s[static_cast<std::size_t>(i1) * 2 + 1]);
        }
        out[static_cast<std::size_t>(f) * channels + c] += gain * (a + (b - a) * t);
      }
      Step(v, step);
    }
  }
  // Runs once the sum is complete, because the limiter needs the peak of all voices together. It
  // also runs when nothing plays, which lets the gain recover.
  Limit(out, frames, channels, sampleRate);
}

void Mixer::Limit(float* out, int frames, int channels, int sampleRate) {
  // Peak limiter: the gain drops at once to keep a frame's peak at the ceiling and recovers to 1
  // over the release time, so a pile of hits is turned down instead of clipped, and a mix that
  // stays under the ceiling (the music on its own) passes unchanged.
  const float release = 1.0f - std::exp(-1.0f / (kLimiterReleaseSeconds * static_cast<float>(sampleRate)));
  for (int f = 0; f < frames; ++f) {
    float* frame = out + static_cast<std::ptrdiff_t>(f) * channels;
    float peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
    // Recovery comes before the check, so the ceiling has the last word. From gain 1, a peak of
    // 1.78 sets the gain to 0.89 / 1.78 = 0.5, and quieter frames then creep back towards 1. One
    // gain serves all channels of a frame, which keeps their balance.
    limiterGain_ += (1.0f - limiterGain_) * release;
    if (peak * limiterGain_ > kLimiterCeiling) limiterGain_ = kLimiterCeiling / peak;
    for (int c = 0; c < channels; ++c) frame[c] = std::clamp(frame[c] * limiterGain_, -kLimiterCeiling, kLimiterCeiling);
  }
}

}  // namespace engine
