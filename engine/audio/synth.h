// Synthesised clips: a ".sfx" recipe (JSON) rendered to a mono clip when it loads.
//
//   {"duration": 0.3,            seconds of output (required)
//    "sampleRate": 44100,         optional
//    "peak": 0.9,                 optional: scale so the loudest sample is this; without it the
//                                 mix is only scaled down when it would pass 0.98
//    "seed": 1,                   optional: noise seed
//    "layers": [                  summed
//      {"wave": "sine" | "square" | "saw" | "triangle" | "noise",
//       "frequency": 220, "frequencyEnd": 60,   Hz; an exponential sweep over the layer
//       "volume": 0.8, "start": 0, "duration": 0.2,   (duration: to the end when absent)
//       "attack": 0.005, "decay": 0.1, "sustain": 0.5, "release": 0.05,   envelope, seconds
//                                               and sustain level; defaults 0.005, 0, 1, 0.05
//       "lowpass": 2000}]}                     optional one-pole low-pass cut-off, Hz
// The output never leaves [-1, 1].
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/json_fwd.h"

namespace engine {

// Problems go to ctx, naming the key; null when any.
std::shared_ptr<AudioClip> SynthesizeClip(const Json& recipe, std::string name, ReadContext& ctx);

}  // namespace engine
