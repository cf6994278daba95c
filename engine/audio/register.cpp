/*
 * Makes the audio components and clip formats known to the engine: .wav files are decoded
 * directly, while .sfx files are parsed as JSON and then synthesised, both giving an AudioClip.
 */
#include "engine/audio/register.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/json_read.h"
#include "engine/core/type_builder.h"
#include "engine/core/resources.h"

namespace engine {

void RegisterAudioTypes() {
  auto& r = TypeRegistry::Global();
  r.RegisterComponent<AudioSource>("AudioSource");
  r.RegisterComponent<AudioListener>("AudioListener");

  Resources::RegisterLoader<AudioClip>({".wav"}, [](const LoadInput& in, ReadContext& ctx) -> std::shared_ptr<Asset> {
    std::string error;
    auto clip = DecodeWav(in.bytes, in.resourcePath, &error);
    if (!clip) ctx.Error(error);
    return clip;
  });
  Resources::RegisterLoader<AudioClip>({".sfx"}, [](const LoadInput& in, ReadContext& ctx) -> std::shared_ptr<Asset> {
    std::string error;
    const std::optional<Json> j = ReadJson<Json>(in.bytes, &error);
    if (!j) {
      ctx.Error(error);
      return nullptr;
    }
    // Only parse failures are handled above; problems within the recipe are reported by
    // SynthesizeClip through the same ctx.
    return SynthesizeClip(*j, in.resourcePath, ctx);
  });
}

}  // namespace engine
