// Registration of the audio module's components and clip loaders.
#pragma once

namespace engine {

// Components: AudioSource, AudioListener. Assets: AudioClip from ".wav" and ".sfx" recipes.
void RegisterAudioTypes();

}  // namespace engine
