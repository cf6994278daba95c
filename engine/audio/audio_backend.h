// Audio backends: where the mixer's output goes.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/mixer.h"

namespace engine {

struct AudioConfiguration {
  int sampleRate = 48000;
  int bufferFrames = 1024;  // frames per device buffer (latency)
  int channels = 2;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts output of `mixer` (which outlives the backend's open state). False, with `error` set,
  // when the device cannot be opened.
  virtual bool Open(const AudioConfiguration& config, Mixer& mixer, std::string* error) = 0;
  virtual void Close() = 0;
  // Called once a frame with the unscaled frame time; a backend without a device clock advances
  // the voices here.
  virtual void Update(double unscaledDeltaSeconds) = 0;
  // The configuration actually obtained.
  virtual AudioConfiguration configuration() const = 0;
  virtual const char* name() const = 0;
};

// No device: voices advance with the frame clock, so they start, play and end on time.
class NullAudioBackend final : public AudioBackend {
 public:
  bool Open(const AudioConfiguration& config, Mixer& mixer, std::string*) override {
    config_ = config;
    mixer_ = &mixer;
    return true;
  }
  void Close() override { mixer_ = nullptr; }
  void Update(double dt) override {
    if (mixer_) mixer_->Advance(dt);
  }
  AudioConfiguration configuration() const override { return config_; }
  const char* name() const override { return "null"; }

 private:
  AudioConfiguration config_;
  Mixer* mixer_ = nullptr;
};

}  // namespace engine
