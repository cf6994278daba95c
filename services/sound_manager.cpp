/*
 * Plays music and sound effects through a fixed set of channels, each with its own AudioSource,
 * with volumes in decibels. A play call is first checked against mute and silence, then fetches
 * its clip from a cache that loads asynchronously, and hands it to a channel, which holds a
 * reference until it stops. ManualUpdate drives everything after that: it finishes loads, evicts
 * clips, counts down delays, moves fades and notices ended sounds. Music alternates between two
 * channels so that one can fade out while the other comes in. ManualStart must come first, since
 * play calls before it do nothing.
 */
#include "services/sound_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace Orvane {

namespace {

// A fade that reaches silence within any positive step. Finite, so a step of 0 s stays 0 dB/s
// instead of turning into NaN.
constexpr float kInstantFade = -std::numeric_limits<float>::max();

bool Finite(float v) { return std::isfinite(v); }

// dB/s of a fade-out from `from` down to `silenceDb`; a fade that would not fall ends at once.
float FadeOutSpeed(float from, float silenceDb, float duration) {
  // From 0 dB to a silence of -80 dB in 0.5 s this is -160 dB/s. A zero duration divides to an
  // infinity or NaN, which the Finite test below turns into an instant fade.
  const float speed = (silenceDb - from) / duration;
  return duration > 0 && Finite(speed) && speed < 0 ? speed : kInstantFade;
}

}  // namespace

engine::Ref<SoundManager> SoundManager::instance_;

// ---- Clip ----

SoundManager::Clip::Clip(std::string name, engine::ResourceRequest request, bool useNativeAudio)
    : loadRequest_(std::move(request)), useNativeAudio_(useNativeAudio), name_(std::move(name)) {}

// Moves a finished load into one of two end states: audio_ is set, or exception_ holds the reason.
// A failed clip stays cached, so callers of Load have to check Exception().
void SoundManager::Clip::ManualUpdate(float) {
  if (!Loading()) return;
  // An empty request (no Resources in the scene) completes as a failed load.
  if (loadRequest_ && !loadRequest_.isDone()) return;
  std::shared_ptr<engine::Asset> asset = loadRequest_.asset();
  if (!asset) {
    exception_ = "can't load asset name=" + name_;
  } else if (auto audio = std::dynamic_pointer_cast<engine::AudioClip>(asset)) {
    audio_ = std::move(audio);
  } else {
    // typeid on a reference gives the dynamic type, so the message names what was really loaded.
    const engine::Asset& a = *asset;
    exception_ = "the asset is not AudioClip type=" + engine::TypeNameOf(typeid(a));
  }
  if (exception_) engine::Debug::LogException(*exception_, "Orvane.SoundManager.Clip.ManualUpdate");
}

void SoundManager::Clip::Dispose() {
  audio_.reset();
  loadRequest_ = engine::ResourceRequest();
}

// ---- ClipManager ----

SoundManager::ClipManager::ClipManager(engine::Resources* resources, const std::string& assetRootPath, int cacheSize)
    : resources_(resources), cacheSize_(cacheSize), rootPath_(assetRootPath) {
  // "Sounds" becomes "Sounds/", so the name "bgm_main" loads "Sounds/bgm_main". An empty root
  // stays empty and names are then used as full paths.
  if (!rootPath_.empty() && rootPath_.back() != '/') rootPath_ += '/';
}

std::shared_ptr<SoundManager::Clip> SoundManager::ClipManager::Find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

// Returns the one cached clip per name, loading or not, and marks it as most recently requested.
// useNativeAudio counts only for the call that creates the clip; a later call with another value
// gets the clip as it was made.
std::shared_ptr<SoundManager::Clip> SoundManager::ClipManager::Load(const std::string& name, bool useNativeAudio) {
  if (auto it = clips_.find(name); it != clips_.end()) {
    // splice moves the node without copying it, so listNode_ stays valid.
    rankedClips_.splice(rankedClips_.begin(), rankedClips_, it->second->listNode_);
    return it->second;
  }
  engine::ResourceRequest request;
  if (resources_) request = resources_->LoadAsync<engine::AudioClip>(rootPath_ + name);
  auto clip = std::make_shared<Clip>(name, std::move(request), useNativeAudio);
  // The list and the map must always hold the same clips, with listNode_ pointing at the clip's
  // own node; Unload depends on it to erase without a search.
  rankedClips_.push_front(clip);
  clip->listNode_ = rankedClips_.begin();
  clips_[name] = clip;
  return clip;
}

// Removes the clip from both containers and frees its audio. Pass a pointer of your own, not a
// reference to the list's or map's element: the erase would destroy that element while `clip` is
// still needed for Dispose.
void SoundManager::ClipManager::Unload(const std::shared_ptr<Clip>& clip) {
  if (!clip) return;
  auto it = clips_.find(clip->Name());
  // A clip already unloaded may share its name with a newer one; comparing the pointers keeps the
  // newer one in the cache.
  if (it == clips_.end() || it->second != clip) return;
  rankedClips_.erase(clip->listNode_);
  clips_.erase(it);
  clip->Dispose();
}

void SoundManager::ClipManager::UnloadUnused() {
  // Collected first because Unload erases from the list this loop walks. The copies also keep each
  // clip alive until its Dispose has run.
  std::vector<std::shared_ptr<Clip>> unused;
  for (const auto& clip : rankedClips_)
    if (!clip->Referenced() && !clip->Loading()) unused.push_back(clip);
  for (const auto& clip : unused) Unload(clip);
}

void SoundManager::ClipManager::TryUnload(const std::string& name) {
  std::shared_ptr<Clip> clip = Find(name);
  if (!clip) return;
  // Gives one reference back before testing: a count of 1 falls to 0 and the clip goes, a count of
  // 2 falls to 1 and it stays. A clip still loading loses the reference but remains cached.
  clip->Release();
  if (clip->referenceCount() <= 0 && !clip->Loading()) Unload(clip);
}

bool SoundManager::ClipManager::IsLoading(const std::string& name) const {
  std::shared_ptr<Clip> clip = Find(name);
  return clip && clip->Loading();
}

float SoundManager::ClipManager::GetClipLength(const std::string& name) const {
  std::shared_ptr<Clip> clip = Find(name);
  return clip ? clip->Length() : 0.0f;
}

void SoundManager::ClipManager::ManualUpdate(float deltaTime) {
  for (const auto& clip : rankedClips_) clip->ManualUpdate(deltaTime);
  // From the least recently requested end towards the head; held or loading clips are passed over.
  auto it = rankedClips_.end();
  // With a limit of 2 and clips A, B, C, D from newest to oldest, D being held, the walk passes D,
  // evicts C and B, and leaves A and D. If too many clips are held or loading, the cache stays
  // above its limit until a later update.
  while (Count() > cacheSize_ && it != rankedClips_.begin()) {
    --it;
    if ((*it)->referenceCount() > 0 || (*it)->Loading()) continue;
    std::shared_ptr<Clip> clip = *it;
    it = std::next(it);  // stays valid: only the evicted node goes
    Unload(clip);
  }
}

void SoundManager::ClipManager::Dispose() {
  for (const auto& clip : rankedClips_) clip->Dispose();
  clips_.clear();
  rankedClips_.clear();
}

std::vector<std::string> SoundManager::ClipManager::RankedNames() const {
  std::vector<std::string> out;
  for (const auto& clip : rankedClips_) out.push_back(clip->Name());
  return out;
}

// ---- Channel ----

SoundManager::Channel::Channel(engine::GameObject& object, engine::AudioSource& source, engine::Time& time)
    : object_(&object), source_(&source), time_(&time) {}

engine::AudioSource* SoundManager::Channel::source() const { return source_.get(); }

double SoundManager::Channel::Now() const { return time_->clock().Elapsed(); }

std::optional<std::string> SoundManager::Channel::ClipName() const {
  if (!clip_) return std::nullopt;
  return clip_->Name();
}

bool SoundManager::Channel::Looping() const {
  engine::AudioSource* s = source_.get();
  return s && s->loop;
}

// Replaces whatever the channel plays with a new request; sound starts once the delay has run out
// and the clip has loaded. A null or failed clip returns before the stop, so the current sound
// then plays on.
void SoundManager::Channel::RequestPlay(std::shared_ptr<SoundManager::Clip> clip, float baseVolume, float volumeModifier,
                                        bool loop, float pitch, float delay, float fadeDuration, bool startWithPaused,
                                        float silenceDb, bool) {
  if (!clip || clip->Exception()) return;
  StopImmediately();
  baseVolume_ = baseVolume;
  volume_ = baseVolume;
  engine::AudioSource* s = source_.get();
  if (s) {
    s->loop = loop;
    s->pitch = pitch;
  }
  clip_ = std::move(clip);
  // Pairs with exactly one Release, in StopImmediately, in Dispose or in TryPlay after a failed
  // load. Each of them resets clip_ so that the reference is not given back twice.
  clip_->Refer();
  playRequested_ = true;
  // Written as a negation so that NaN also counts as no fade.
  if (!(fadeDuration > 0)) {
    fadeSpeed_ = 0;
    fadedVolume_ = baseVolume;
  } else {
    // Rising from -80 dB to 0 dB in 2 s gives 40 dB/s.
    fadeSpeed_ = (baseVolume - silenceDb) / fadeDuration;
    fadedVolume_ = silenceDb;
  }
  if (s) s->volume = FromDecibel(fadedVolume_ + volumeModifier);
  delay_ = delay;
  paused_ = startWithPaused;
  // Before the first update: a source that cannot play lets the clip go in it.
  estimatedEndTime_ = loop ? kNeverEnds : Now() + clip_->Length();
  // A zero-length step starts a loaded clip without delay inside this call instead of an update
  // later. A paused request returns from it untouched.
  ManualUpdate(0, volumeModifier, silenceDb);
}

// Returns false while the request must keep waiting and true once it is settled, even if the load
// failed; playing_ tells the two outcomes apart.
bool SoundManager::Channel::TryPlay(float deltaTime) {
  const float before = delay_;
  delay_ -= deltaTime;
  // Tests the delay from before this step, so the sound starts on the update after it runs out:
  // 0.10 s with steps of 0.06 s goes to 0.04, then -0.02, and plays on the third. The delay also
  // runs while the clip loads, so the two waits overlap.
  if (before > 0 || (clip_ && clip_->Loading())) return false;
  playRequested_ = false;
  engine::AudioSource* s = source_.get();
  if (clip_ && clip_->AudioClip() && s) {
    s->clip = clip_->AudioClip();
    s->Play();
    playing_ = true;
  } else if (clip_) {
    // The load failed: the channel goes idle and lets the cache evict the clip.
    clip_->Release();
    clip_.reset();
  }
  return true;
}

void SoundManager::Channel::ManualUpdate(float deltaTime, float volumeModifier, float silenceDb) {
  // A paused channel stands still completely: neither its delay nor its fade advances.
  if (paused_) return;
  if (playRequested_ && !TryPlay(deltaTime)) return;
  if (!playing_) return;
  if (fadeSpeed_ != 0) {
    // A fade-in rises to 0 dB and not to baseVolume_. std::clamp needs its lower bound at or below
    // the upper one, so silenceDb must not be above 0.
    fadedVolume_ = std::clamp(fadedVolume_ + fadeSpeed_ * deltaTime, silenceDb, 0.0f);
    // The sign matters: a fade-in starts exactly at silenceDb and would be stopped here on a
    // zero-length step.
    if (fadeSpeed_ < 0 && fadedVolume_ <= silenceDb) {
      StopImmediately();
      return;
    }
  }
  UpdateVolume(volumeModifier);
}

void SoundManager::Channel::UpdateVolume(float volumeModifier) {
  engine::AudioSource* s = source_.get();
  if (s && s->isPlaying()) {
    const float v = fadedVolume_ + volumeModifier;
    // The source is touched only when the level changes, whether through a fade or through the
    // master or category volume.
    if (v != volume_) {
      volume_ = v;
      s->volume = FromDecibel(v);
    }
    if (s->time() != 0) actuallyStarted_ = true;
  } else {
    // Sources start at once, so a started one that is not playing has ended, even a clip shorter
    // than a frame that was never seen off position 0, or one that could not start at all.
    StopImmediately();
  }
}

void SoundManager::Channel::Stop(float fadeDuration, float silenceDb) {
  // Nothing heard yet: nothing to fade.
  if (!playing_) {
    StopImmediately();
    return;
  }
  // The speed comes from the base volume, not the present level, so a stop during a fade-in ends
  // early: at -40 dB, with a base of 0, silence at -80 and 1 s asked, it takes 0.5 s.
  fadeSpeed_ = FadeOutSpeed(baseVolume_, silenceDb, fadeDuration);
}

// Returns the channel to idle and may be called on one that already is.
void SoundManager::Channel::StopImmediately() {
  if (engine::AudioSource* s = source_.get()) s->Stop();
  if (clip_) {
    clip_->Release();
    clip_.reset();
  }
  playRequested_ = false;
  actuallyStarted_ = false;
  playing_ = false;
}

void SoundManager::Channel::SetPitch(float pitch) {
  if (engine::AudioSource* s = source_.get()) s->pitch = pitch;
}

void SoundManager::Channel::Dispose() {
  if (clip_) {
    clip_->Release();
    clip_.reset();
  }
  playRequested_ = playing_ = actuallyStarted_ = false;
  // Destroys the channel's own child object together with its AudioSource; the reference is empty
  // when the scene has already removed it.
  if (engine::GameObject* o = object_.get()) o->scene().Destroy(*o);
}

// ---- SoundManager ----

SoundManager::~SoundManager() = default;

std::unique_ptr<SoundManager::Channel> SoundManager::MakeChannel(const std::string& name) {
  engine::GameObject& object = scene().CreateGameObject(name, &transform());
  engine::AudioSource& source = object.AddComponent<engine::AudioSource>();
  return std::make_unique<Channel>(object, source, time());
}

// Creates the channels and the cache, then starts the startup music. The channel count, asset path
// and cache size are read here, so they have to be set before this call.
void SoundManager::ManualStart() {
  if (started()) {
    engine::Debug::LogWarning("SoundManager.ManualStart: already started");
    return;
  }
  bgmChannels_.push_back(MakeChannel("BgmChannel0"));
  bgmChannels_.push_back(MakeChannel("BgmChannel1"));
  // A negative count from the settings gives no effect channels, and PlaySe then reports
  // kNotPlayed.
  for (int i = 0; i < std::max(0, seChannelCount); ++i) seChannels_.push_back(MakeChannel("SeChannel" + std::to_string(i)));
  clipManager_ = std::make_unique<ClipManager>(scene().GetSystem<engine::Resources>(), assetRootPath, clipCacheSize);
  instance_ = this;
  if (!startupBgm.empty()) engine::Debug::Log("SoundManager.ManualStart: music " + assetRootPath + "/" + startupBgm);
  // Must come last, as PlayBgm ignores calls until the manager has started.
  PlayStartupBgm();
}

void SoundManager::ManualUpdate(float deltaTime) {
  if (!started()) return;
  // A NaN step would otherwise stick in the delays and fade levels for good, and a negative one
  // would run them backwards.
  if (!Finite(deltaTime) || deltaTime < 0) deltaTime = 0;
  // Clips go before channels, so a load that completes now can start sounding in this same update.
  clipManager_->ManualUpdate(deltaTime);
  for (auto& c : seChannels_) c->ManualUpdate(deltaTime, masterVolume + seVolume, silenceDb);
  for (auto& c : bgmChannels_) c->ManualUpdate(deltaTime, masterVolume + bgmVolume, silenceDb);
  // SwitchBgm has already swapped the roles, so Next() is the outgoing channel and Current() the
  // paused reservation. The reservation is released once the outgoing music is idle.
  if (bgmReserved_ && !Next().Busy()) {
    Current().EndPause();
    bgmReserved_ = false;
  }
}

void SoundManager::OnDestroy() {
  Dispose();
  // Another manager may have started since and taken the static reference; only our own is
  // cleared.
  if (instance_.get() == this) instance_.reset();
}

void SoundManager::Dispose() {
  for (auto& c : seChannels_) c->Dispose();
  for (auto& c : bgmChannels_) c->Dispose();
  seChannels_.clear();
  bgmChannels_.clear();
  if (clipManager_) clipManager_->Dispose();
  clipManager_.reset();
  bgmReserved_ = false;
}

bool SoundManager::BgmPlaying() const {
  return std::any_of(bgmChannels_.begin(), bgmChannels_.end(), [](const auto& c) { return c->Playing(); });
}

// The started() test guards Current(), which has no channels to refer to before ManualStart.
bool SoundManager::BgmLooping() const { return started() && Current().Playing() && Current().Looping(); }

std::optional<std::string> SoundManager::BgmName() const {
  if (!started()) return std::nullopt;
  return Current().ClipName();
}

// Tells whether a sound would be inaudible and is not worth starting: at a silence of -80 dB,
// master 0, category -8 and volume -75 make -83 and are refused. A refused sound is not
// remembered, so it does not appear when mute is lifted later.
bool SoundManager::Refused(float categoryVolume, float volume, const char* operation) const {
  if (!Finite(volume)) {
    engine::Debug::LogWarning(std::string("SoundManager.") + operation + ": volume is not a number");
    return true;
  }
  return muted || silenceDb >= masterVolume + categoryVolume + volume;
}

bool SoundManager::ValidSeIndex(int channelIndex) const {
  return channelIndex >= 0 && channelIndex < SeChannelCount();
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
                           float overlapDuration, bool ignoreSame) {
  if (!started() || Refused(bgmVolume, volume, "PlayBgm")) return;
  SwitchBgm(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration, bool ignoreSame) {
  // PlayBgm repeats this test; doing it here first makes the warning name ReserveBgm.
  if (!started() || Refused(bgmVolume, volume, "ReserveBgm")) return;
  PlayBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

void SoundManager::StopBgm(float fadeDuration) {
  if (!started()) return;
  // An empty name means no successor. Going straight to SwitchBgm skips the volume test, so music
  // can be stopped while muted.
  SwitchBgm("", 0, false, fadeDuration, 0, 0, false);
}

// Stops or fades the current music, requests the new one on the other channel and swaps their
// roles. Callers must have checked started().
void SoundManager::SwitchBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                             float fadeInDuration, float overlapDuration, bool ignoreSame) {
  if (ignoreSame) {
    const std::optional<std::string> current = BgmName();
    // With nothing current, an empty name counts as the same, and there is nothing to do. A
    // waiting reservation counts as the current music here.
    if (current ? *current == name : name.empty()) return;
  }
  if (!Finite(fadeOutDuration)) fadeOutDuration = 0;
  if (!Finite(fadeInDuration)) fadeInDuration = 0;
  // A waiting reservation is withdrawn first, so the BGM still playing is the one switched from;
  // otherwise it would play on and the reserved one would stay paused for good.
  if (bgmReserved_) {
    // With A playing on channel 0 and B reserved on channel 1, this stops B and swaps back, so A
    // is current again and the new music goes to channel 1.
    Current().StopImmediately();
    nextBgmChannelIndex_ = 1 - nextBgmChannelIndex_;
    bgmReserved_ = false;
  }
  // The marker value is compared before the Finite check below can replace it.
  if (overlapDuration == OverlapDurationUntilEnd) {
    bgmReserved_ = true;
    overlapDuration = 0;
    fadeOutDuration = 0;
  } else {
    if (!Finite(overlapDuration)) overlapDuration = 0;
    Channel& current = Current();
    // A BGM that has not started yet stops at once; then nothing is left to wait for.
    if (current.Busy()) current.Stop(fadeOutDuration, silenceDb);
    if (!current.Busy()) {
      // With nothing to fade, a positive overlap is meaningless and the new music starts at once.
      // A negative one is kept as a gap: -1 gives a delay of 1 s.
      if (overlapDuration > 0) overlapDuration = 0;
      fadeOutDuration = 0;
    }
  }
  if (!name.empty()) {
    std::shared_ptr<Clip> clip = clipManager_->Load(name, false);
    // The delay is the fade-out less the overlap: 0.5 s and 0.2 s start the new music after 0.3 s,
    // and an overlap as long as the fade-out starts both together. RequestPlay also cuts off
    // anything still fading on this channel.
    Next().RequestPlay(std::move(clip), volume, bgmVolume + masterVolume, loop, 1, fadeOutDuration - overlapDuration,
                       fadeInDuration, bgmReserved_, silenceDb, false);
  }
  nextBgmChannelIndex_ = 1 - nextBgmChannelIndex_;
}

// Picks a channel for the effect and returns its index, or kNotPlayed. The first choice is the
// channel stopped by stopSame, then the first idle one, then the busy one expected to end soonest.
int SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
                         bool useNativeAudio) {
  if (!started() || Refused(seVolume, volume, "PlaySe")) return kNotPlayed;
  if (!Finite(pitch) || !Finite(delay)) {
    engine::Debug::LogWarning("SoundManager.PlaySe: pitch or delay is not a number for '" + name + "'");
    return kNotPlayed;
  }
  int stopped = -1, firstIdle = -1, earliest = -1;
  double earliestEnd = kNeverEnds;
  for (int i = 0; i < SeChannelCount(); ++i) {
    Channel& c = *seChannels_[static_cast<std::size_t>(i)];
    if (c.Busy()) {
      if (stopSame && c.ClipName() == name) {
        c.StopImmediately();
        stopped = i;
        break;
      }
      // A looping sound ends at kNeverEnds, which is not below the starting value, so it is never
      // taken over. With all channels looping no index is found.
      if (c.EstimatedEndTime() < earliestEnd) {
        earliestEnd = c.EstimatedEndTime();
        earliest = i;
      }
    } else if (firstIdle < 0) {
      firstIdle = i;
    }
  }
  // With every channel busy and estimated ends at 4.0, 2.5 and never, index 1 is taken and its
  // sound is cut.
  const int index = stopped >= 0 ? stopped : firstIdle >= 0 ? firstIdle : earliest;
  if (index < 0) return kNotPlayed;
  std::shared_ptr<Clip> clip = clipManager_->Load(name, useNativeAudio);
  if (clip->Exception()) return kNotPlayed;  // a failed clip never plays
  seChannels_[static_cast<std::size_t>(index)]->RequestPlay(std::move(clip), volume, seVolume + masterVolume, loop,
                                                            pitch, delay, 0, false, silenceDb, useNativeAudio);
  return index;
}

// The index names a channel, not a sound: once PlaySe reuses the channel, this changes the newer
// sound. The same holds for SetSeVolume and StopSe by index.
void SoundManager::SetSePitch(int channelIndex, float pitch) {
  if (ValidSeIndex(channelIndex) && Finite(pitch)) seChannels_[static_cast<std::size_t>(channelIndex)]->SetPitch(pitch);
}

void SoundManager::SetSeVolume(int channelIndex, float volume) {
  if (ValidSeIndex(channelIndex) && Finite(volume))
    seChannels_[static_cast<std::size_t>(channelIndex)]->SetVolume(volume);
}

void SoundManager::StopSe(int channelIndex, float fadeDuration) {
  if (ValidSeIndex(channelIndex)) seChannels_[static_cast<std::size_t>(channelIndex)]->Stop(fadeDuration, silenceDb);
}

// Reaches all the channels with this clip, including requests that are still waiting to start.
void SoundManager::StopSe(const std::string& name, float fadeDuration) {
  for (auto& c : seChannels_)
    if (c->ClipName() == name) c->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopAllLoopSe() {
  for (auto& c : seChannels_)
    if (c->Looping()) c->StopImmediately();
}

void SoundManager::StopAllSe() {
  for (auto& c : seChannels_) c->StopImmediately();
}

void SoundManager::StopAll(bool immediately) {
  if (!started()) return;
  // Music fades over 0.5 s unless told otherwise, while effects are cut at once in either case.
  SwitchBgm("", 0, false, immediately ? 0.0f : 0.5f, 0, 0, false);
  StopAllSe();
}

void SoundManager::PlayStartupBgm() {
  if (startupBgm.empty()) return;
  // The final argument makes a repeated call harmless: startup music that is already current is
  // not restarted.
  PlayBgm(startupBgm, startupBgmVolume, true, 0.5f, startupBgmFadeIn, 0, true);
}

void SoundManager::Preload(const std::string& name, bool useNativeAudio) {
  // Takes no reference, so a preloaded clip can be evicted again before its first use if the cache
  // is over its limit.
  if (started()) clipManager_->Load(name, useNativeAudio);
}

void SoundManager::Preload(const std::vector<std::string>& names, bool useNativeAudio) {
  for (const std::string& n : names) Preload(n, useNativeAudio);
}

void SoundManager::UnloadUnused() {
  if (started()) clipManager_->UnloadUnused();
}

bool SoundManager::IsClipLoading(const std::string& name) const { return started() && clipManager_->IsLoading(name); }

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return IsClipLoading(n); });
}

// A linear 1 gives 0 dB and 0.5 about -6 dB. Zero, negative values and NaN have no usable
// logarithm and give the lowest float.
float SoundManager::ToDecibel(float value) {
  return value > 0 ? 20.0f * std::log10(value) : std::numeric_limits<float>::lowest();
}

// The inverse for positive values: -20 dB gives 0.1, and the lowest float comes back as 0.
float SoundManager::FromDecibel(float decibel) { return std::pow(10.0f, decibel / 20.0f); }

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
  t.Field("seChannelCount", &SoundManager::seChannelCount)
      .Field("masterVolume", &SoundManager::masterVolume)
      .Field("bgmVolume", &SoundManager::bgmVolume)
      .Field("seVolume", &SoundManager::seVolume)
      .Field("muted", &SoundManager::muted)
      .Field("assetRootPath", &SoundManager::assetRootPath)
      .Field("silenceDb", &SoundManager::silenceDb)
      .Field("clipCacheSize", &SoundManager::clipCacheSize)
      .Field("startupBgm", &SoundManager::startupBgm)
      .Field("startupBgmVolume", &SoundManager::startupBgmVolume)
      .Field("startupBgmFadeIn", &SoundManager::startupBgmFadeIn)
      .Method("PlayStartupBgm", &SoundManager::PlayStartupBgm)
      .Method("StopAllSe", &SoundManager::StopAllSe);
}

}  // namespace Orvane

namespace Orvane::HyperCasual {

// Has to run before ManualStart, which reads the path and the startup music set here.
void ApplyGameSoundSettings(SoundManager& sound, engine::Resources* resources) {
  sound.assetRootPath = "Sounds";
  // Cleared first, so both early returns below leave the manager without startup music.
  sound.startupBgm.clear();
  if (!resources) return;
  const std::string music = "bgm_main";
  const std::vector<std::string> clips = resources->List(sound.assetRootPath, typeid(engine::AudioClip));
  // The listed names include the root, as in "Sounds/bgm_main", while startupBgm is stored without
  // it because the cache adds the root itself.
  if (std::find(clips.begin(), clips.end(), sound.assetRootPath + "/" + music) == clips.end()) {
    engine::Debug::Log("SoundManager: no music, " + sound.assetRootPath + "/" + music + " is not in the assets");
    return;
  }
  // The music sits under the effects through its category: a faded-in sound rises to 0 dB of its
  // own whatever volume it was asked for.
  sound.bgmVolume = -8;
  sound.startupBgm = music;
  sound.startupBgmVolume = 0;
  sound.startupBgmFadeIn = 1.5f;
}

}  // namespace Orvane::HyperCasual
