#include "engine/audio/sdl/sdl_audio_backend.h"

#include <SDL.h>
#include <dlfcn.h>

namespace engine {

namespace {

// ALSA prints a line on stderr for each device it fails to open while SDL probes the drivers;
// without a sound card that is a screenful on every run. The failure itself reaches the caller
// through Open's error, so the library's own messages are dropped.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  static const bool done = [] {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Kept loaded for the process: SDL loads the same library and the handler must outlive it.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return false;
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set && set(&QuietAlsaErrors) == 0;
  }();
  (void)done;
}

class SdlAudioBackend final : public AudioBackend {
 public:
  ~SdlAudioBackend() override { Close(); }

  bool Open(const AudioConfiguration& config, Mixer& mixer, std::string* error) override {
    Close();
    SilenceAlsa();
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio could not start: ") + SDL_GetError();
        return false;
      }
      ownsSubsystem_ = true;
    }
    mixer_ = &mixer;
    SDL_AudioSpec want{};
    want.freq = config.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(config.channels);
    want.samples = static_cast<Uint16>(config.bufferFrames);
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
      if (error) *error = std::string("SDL could not open an audio device: ") + SDL_GetError();
      mixer_ = nullptr;
      ReleaseSubsystem();
      return false;
    }
    config_ = {have.freq, have.samples, have.channels};
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);  // waits for a running callback to return
      device_ = 0;
    }
    mixer_ = nullptr;
    ReleaseSubsystem();
  }

  void Update(double) override {}
  AudioConfiguration configuration() const override { return config_; }
  const char* name() const override { return "sdl"; }

 private:
  static void SDLCALL Callback(void* userdata, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudioBackend*>(userdata);
    const int channels = self->config_.channels > 0 ? self->config_.channels : 2;
    const int frames = bytes / static_cast<int>(sizeof(float)) / channels;
    self->mixer_->Mix(reinterpret_cast<float*>(stream), frames, channels, self->config_.sampleRate);
  }
  void ReleaseSubsystem() {
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
  }

  SDL_AudioDeviceID device_ = 0;
  Mixer* mixer_ = nullptr;
  AudioConfiguration config_;
  bool ownsSubsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateSdlAudioBackend() { return std::make_unique<SdlAudioBackend>(); }

}  // namespace engine
