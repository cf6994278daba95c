// SoundManager: background music (BGM) on two alternating channels with cross-fades, sound
// effects (SE) on a small fixed pool of channels, and a cache of clips loaded by name under one
// resource folder.
//
// Volumes are decibels: 0 dB is full level and v is applied to a source as 10^(v / 20). A
// sound's level is its own volume plus its category volume (bgmVolume or seVolume) plus
// masterVolume; at or below silenceDb it counts as silent and is not played.
//
// The manager does nothing by itself: its owner (the system service) calls ManualStart once and
// ManualUpdate(dt) every frame with the unscaled frame time. Clips load through the scene's
// Resources in a later frame; a play request never waits for a load, the sound starts once its
// clip is in. Main thread only.
#pragma once

#include <limits>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace Orvane {

class SoundManager : public engine::Component {
 public:
  // What PlaySe returns when nothing is played.
  static constexpr int kNotPlayed = -2147483647;
  // Overlap that makes a BGM wait, paused, until the current BGM has ended.
  static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();
  // End time of a looping sound: it never ends by itself.
  static constexpr double kNeverEnds = std::numeric_limits<double>::max();

  class ClipManager;

  // One clip of the cache: loading, loaded (AudioClip set) or failed (Exception set).
  class Clip {
   public:
    Clip(std::string name, engine::ResourceRequest request, bool useNativeAudio);

    const std::string& Name() const { return name_; }
    const std::optional<std::string>& Exception() const { return exception_; }
    const std::shared_ptr<engine::AudioClip>& AudioClip() const { return audio_; }
    int referenceCount() const { return referenceCount_; }
    bool useNativeAudio() const { return useNativeAudio_; }
    float Length() const { return audio_ ? audio_->length() : 0.0f; }
    bool Loading() const { return !audio_ && !exception_; }
    bool Referenced() const { return referenceCount_ > 0; }

    void Refer() { ++referenceCount_; }
    void Release() { --referenceCount_; }
    // Takes the result of a completed load; a failure is logged as an exception.
    void ManualUpdate(float deltaTime);
    // Drops the loaded audio and the request.
    void Dispose();

   private:
    friend class ClipManager;
    int referenceCount_ = 0;
    engine::ResourceRequest loadRequest_;
    bool useNativeAudio_ = false;
    std::string name_;
    std::optional<std::string> exception_;
    std::list<std::shared_ptr<Clip>>::iterator listNode_;
    std::shared_ptr<engine::AudioClip> audio_;
  };

  // Clips by name, most recently requested first; beyond cacheSize the least recently requested
  // clips that no channel holds are unloaded.
  class ClipManager {
   public:
    // `resources` may be null: every load then fails at the next update.
    ClipManager(engine::Resources* resources, const std::string& assetRootPath, int cacheSize);

    // The cached clip (moved to the head of the recency list) or a new one, still loading.
    std::shared_ptr<Clip> Load(const std::string& name, bool useNativeAudio);
    void Unload(const std::shared_ptr<Clip>& clip);
    void UnloadUnused();
    void TryUnload(const std::string& name);
    bool IsLoading(const std::string& name) const;
    float GetClipLength(const std::string& name) const;
    // Finishes completed loads, then the eviction walk.
    void ManualUpdate(float deltaTime);
    void Dispose();

    int Count() const { return static_cast<int>(clips_.size()); }
    int cacheSize() const { return cacheSize_; }
    const std::string& rootPath() const { return rootPath_; }
    std::shared_ptr<Clip> Find(const std::string& name) const;
    // Names from most to least recently requested.
    std::vector<std::string> RankedNames() const;

   private:
    engine::Resources* resources_;
    std::map<std::string, std::shared_ptr<Clip>> clips_;
    std::list<std::shared_ptr<Clip>> rankedClips_;
    int cacheSize_;
    std::string rootPath_;
  };

  // One audio source on its own child object: idle, pending (waiting for its delay or clip),
  // playing, paused (a reserved BGM) or fading.
  class Channel {
   public:
    Channel(engine::GameObject& object, engine::AudioSource& source, engine::Time& time);

    bool Playing() const { return playing_; }
    bool Busy() const { return playRequested_ || playing_; }
    const std::shared_ptr<SoundManager::Clip>& Clip() const { return clip_; }
    std::optional<std::string> ClipName() const;
    bool Looping() const;
    float BaseVolume() const { return baseVolume_; }
    float Volume() const { return volume_; }
    double EstimatedEndTime() const { return estimatedEndTime_; }
    bool playRequested() const { return playRequested_; }
    bool actuallyStarted() const { return actuallyStarted_; }
    float delay() const { return delay_; }
    float fadeSpeed() const { return fadeSpeed_; }
    float fadedVolume() const { return fadedVolume_; }
    bool paused() const { return paused_; }
    engine::AudioSource* source() const;

    void RequestPlay(std::shared_ptr<SoundManager::Clip> clip, float baseVolume, float volumeModifier, bool loop,
                     float pitch, float delay, float fadeDuration, bool startWithPaused, float silenceDb,
                     bool useNativeAudio);
    void ManualUpdate(float deltaTime, float volumeModifier, float silenceDb);
    // Starts the source once the delay has run out and the clip has loaded; false while waiting.
    bool TryPlay(float deltaTime);
    void UpdateVolume(float volumeModifier);
    // Fades out from BaseVolume to silenceDb over fadeDuration (at once when it is not positive).
    void Stop(float fadeDuration, float silenceDb);
    void StopImmediately();
    void EndPause() { paused_ = false; }
    void SetVolume(float volume) { fadedVolume_ = volume; }
    void SetPitch(float pitch);
    void Dispose();

   private:
    double Now() const;

    bool playing_ = false;
    std::shared_ptr<SoundManager::Clip> clip_;
    float baseVolume_ = 0;
    float volume_ = 0;
    double estimatedEndTime_ = 0;
    engine::Ref<engine::GameObject> object_;
    engine::Ref<engine::AudioSource> source_;
    engine::Time* time_;
    bool playRequested_ = false;
    bool actuallyStarted_ = false;
    float delay_ = 0;
    float fadeSpeed_ = 0;
    float fadedVolume_ = 0;
    bool paused_ = false;
  };

  // ---- settings (scene-set) ----
  int seChannelCount = 4;
  float masterVolume = 0;  // dB, added to every sound
  float bgmVolume = 0;     // dB, added to BGM
  float seVolume = 0;      // dB, added to SE
  bool muted = false;      // refuses new play requests; playing sounds go on
  std::string assetRootPath;  // resource folder of the clips ("Sounds")
  float silenceDb = -80;      // at or below: silent
  int clipCacheSize = 32;     // cached clips beyond which unreferenced ones are unloaded
  // Music ManualStart starts (looping, at startupBgmVolume dB, faded in over startupBgmFadeIn s);
  // empty: none.
  std::string startupBgm;
  float startupBgmVolume = 0;
  float startupBgmFadeIn = 0;

  static void Reflect(engine::TypeBuilder<SoundManager>& t);

  ~SoundManager() override;

  // The started manager; null before ManualStart and once it is destroyed.
  static SoundManager* Instance() { return instance_.get(); }

  // ---- life cycle ----
  // Creates the channels and the clip cache; plays startupBgm when set.
  void ManualStart();
  void ManualUpdate(float deltaTime);
  bool started() const { return clipManager_ != nullptr; }

  // ---- properties ----
  bool Muted() const { return muted; }
  void SetMuted(bool value) { muted = value; }
  float MasterVolume() const { return masterVolume; }
  void SetMasterVolume(float db) { masterVolume = db; }
  float BgmVolume() const { return bgmVolume; }
  void SetBgmVolume(float db) { bgmVolume = db; }
  float SeVolume() const { return seVolume; }
  void SetSeVolume(float db) { seVolume = db; }
  bool BgmPlaying() const;
  bool BgmLooping() const;
  std::optional<std::string> BgmName() const;

  // ---- playing and stopping ----
  void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0.5f,
               float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = true);
  // Queues a BGM to start when the current one ends (a looping one never does by itself).
  void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                  bool ignoreSame = true);
  void StopBgm(float fadeDuration = 0.5f);
  // The channel index, or kNotPlayed.
  int PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = false, float pitch = 1,
             float delay = 0, bool useNativeAudio = false);
  void SetSePitch(int channelIndex, float pitch);
  void SetSeVolume(int channelIndex, float volume);
  void StopSe(int channelIndex, float fadeDuration = 0);
  void StopSe(const std::string& name, float fadeDuration = 0);
  void StopAllLoopSe();
  void StopAllSe();
  // Fades the BGM out (over 0.5 s, or by the next update when immediately) and stops every SE.
  void StopAll(bool immediately);
  // startupBgm again (after StopAll, say); nothing when it already plays or is not set.
  void PlayStartupBgm();

  // ---- loading ----
  void Preload(const std::string& name, bool useNativeAudio = false);
  void Preload(const std::vector<std::string>& names, bool useNativeAudio = false);
  void UnloadUnused();
  bool IsClipLoading(const std::string& name) const;
  bool IsAnyClipLoading(const std::vector<std::string>& names) const;

  // ---- conversions ----
  static float ToDecibel(float value);
  static float FromDecibel(float decibel);

  // ---- state, for the owner and tests ----
  int SeChannelCount() const { return static_cast<int>(seChannels_.size()); }
  const Channel& SeChannel(int index) const { return *seChannels_.at(static_cast<std::size_t>(index)); }
  const Channel& BgmChannel(int index) const { return *bgmChannels_.at(static_cast<std::size_t>(index)); }
  int nextBgmChannelIndex() const { return nextBgmChannelIndex_; }
  bool bgmReserved() const { return bgmReserved_; }
  ClipManager* clipManager() const { return clipManager_.get(); }

 protected:
  void OnDestroy() override;

 private:
  // Plays `name` on the next BGM channel after fading out the current one; no name: fade only.
  void SwitchBgm(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
                 float overlapDuration, bool ignoreSame);
  // Refused requests: muted, or at or below silence with this total level; a bad number is logged.
  bool Refused(float categoryVolume, float volume, const char* operation) const;
  bool ValidSeIndex(int channelIndex) const;
  Channel& Current() { return *bgmChannels_[static_cast<std::size_t>(1 - nextBgmChannelIndex_)]; }
  const Channel& Current() const { return *bgmChannels_[static_cast<std::size_t>(1 - nextBgmChannelIndex_)]; }
  Channel& Next() { return *bgmChannels_[static_cast<std::size_t>(nextBgmChannelIndex_)]; }
  std::unique_ptr<Channel> MakeChannel(const std::string& name);
  void Dispose();

  static engine::Ref<SoundManager> instance_;
  std::vector<std::unique_ptr<Channel>> seChannels_;
  std::vector<std::unique_ptr<Channel>> bgmChannels_;
  int nextBgmChannelIndex_ = 0;
  std::unique_ptr<ClipManager> clipManager_;
  bool bgmReserved_ = false;
};

}  // namespace Orvane

namespace Orvane::HyperCasual {
// The app services reach the manager under their own namespace.
using Orvane::SoundManager;

// The game's sound settings, before ManualStart: clips under "Sounds/", and the looping music
// "Sounds/bgm_main" (faded in, BGM at -8 dB) when `resources` holds it; a scene without it (a
// test's asset folder) starts silent.
void ApplyGameSoundSettings(SoundManager& sound, engine::Resources* resources);
}  // namespace Orvane::HyperCasual
