// Names of the audio module's types, for headers that only pass them around.
#pragma once

namespace engine {

class AudioSystem;
class AudioBackend;
class AudioClip;
class AudioSource;
class AudioListener;
class Mixer;

}  // namespace engine
