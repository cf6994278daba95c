// The SDL audio backend: the device's callback (SDL's audio thread) mixes the mixer's voices.
// Nothing of the game runs on that thread.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"

namespace engine {

std::unique_ptr<AudioBackend> CreateSdlAudioBackend();

}  // namespace engine
