// AudioClip: decoded sound as interleaved float samples in [-1, 1].
//
// Content: ".wav" files (PCM 8, 16, 24 or 32 bit, or 32-bit float; any rate, 1 or 2 channels)
// and ".sfx" recipes synthesised at load (synth.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AudioClip : public Asset {
 public:
  AudioClip() = default;
  // `samples` holds frames × channels values, interleaved.
  AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames (one value per channel each).
  int frameCount() const { return channels_ > 0 ? static_cast<int>(samples_.size() / channels_) : 0; }
  float length() const { return frequency_ > 0 ? static_cast<float>(frameCount()) / frequency_ : 0.0f; }
  const std::vector<float>& samples() const { return samples_; }

 private:
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  std::vector<float> samples_;
};

// Decodes a RIFF WAVE file; null with `error` set when it cannot.
std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string* error);

}  // namespace engine
