/*
 * Owns the mixer and the backend that plays it, and keeps weakly held references to the sources
 * that use them. The constructor and Reset both fall back to the null backend when opening fails,
 * so backend_ is never null afterwards and the other methods use it unchecked. Each frame steps
 * the backend, then lets the sources catch up with their voices.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/scene.h"

namespace engine {

AudioSystem::AudioSystem(Scene& scene, std::unique_ptr<AudioBackend> backend, AudioConfiguration config)
    : scene_(scene), backend_(std::move(backend)), requested_(config) {
  if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
  std::string error;
  if (!backend_->Open(config, mixer_, &error)) {
    openError_ = error.empty() ? "the audio backend did not open" : error;
    Debug::LogWarning("Audio: " + openError_ + "; running without sound output");
    backend_ = std::make_unique<NullAudioBackend>();
    backend_->Open(config, mixer_, nullptr);
  }
}

AudioSystem::~AudioSystem() {
  backend_->Close();
  // Sources can outlive the system; clearing their pointer keeps their destructors from calling
  // into it.
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get()) s->system_ = nullptr;
}

bool AudioSystem::Reset(const AudioConfiguration& config) {
  requested_ = config;
  backend_->Close();
  mixer_.StopAll();
  // The sources' voice ids are stale once StopAll has run, so they are dropped before a new device
  // opens.
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get()) s->Forget();
  std::string error;
  bool ok = backend_->Open(config, mixer_, &error);
  if (!ok) {
    Debug::LogWarning("Audio: reset failed: " + error + "; running without sound output");
    backend_ = std::make_unique<NullAudioBackend>();
    backend_->Open(config, mixer_, nullptr);
  }
  configurationChanged.Invoke(true);
  return ok;
}

void AudioSystem::setVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : volume_; }

void AudioSystem::Register(AudioSource& source) {
  for (auto& ref : sources_)
    if (ref.get() == &source) return;
  sources_.emplace_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r || r.get() == &source; });
}

void AudioSystem::SyncSources() {
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get()) s->Sync(*this);
  // Ended voices are collected last, so that each source can still read their final status.
  mixer_.CollectEnded();
}

void AudioSystem::OnFrameBegin() {
  // Stepping first lets sources read positions that include this frame's advance.
  backend_->Update(scene_.time().unscaledDeltaTime());
  SyncSources();
}

}  // namespace engine
