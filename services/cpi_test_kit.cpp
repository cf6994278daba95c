/*
 * Runs the analytics queue and the attribution adapter until another owner takes them, and keeps a
 * small saved record alongside. StartKit loads or creates the record, builds the queue and starts
 * the adapter; Update then drives both each frame while the state is Ready. ReleaseInnerServices
 * moves them out and ends that driving, though play time still accumulates. The state moves one
 * way, from NotStarted through Ready to Released.
 */
#include "services/cpi_test_kit.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/json_record.h"
#include "engine/core/player_prefs.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

void CpiTestKit::StartKit() {
  if (state_ != State::NotStarted) return;
  RegisterServiceTypes();
  engine::PlayerPrefs* prefs = scene().GetService<engine::PlayerPrefs>();
  const std::string text = prefs ? prefs->GetString(kSaveKey) : std::string();
  if (!text.empty()) {
    engine::Debug::Log(text);
    SaveData record;
    std::string error;
    if (engine::FromJson(text, record, &error))
      saveData_ = record;
    else
      engine::Debug::LogException("CpiTestKit.SaveData cannot be read: " + error, "CpiTestKit.Start");
  }
  // Absent text and text that cannot be read both arrive here without a record, so either counts
  // as a first open and a fresh record is saved.
  const bool firstOpen = !saveData_;
  if (firstOpen) {
    saveData_ = SaveData{};
    Save();
  }
  state_ = State::Ready;
  analytics_ = std::make_unique<Analytics>(adjust);
  analytics_->Initialize(firstOpen);
  if (AdjustWrapper* a = adjust.get()) a->ManualStart();
}

CpiTestKit::InnerServices CpiTestKit::ReleaseInnerServices() {
  // Covers a caller that arrives before the engine has run Start; the later Start then finds the
  // state Released and does nothing.
  if (state_ == State::NotStarted) StartKit();
  InnerServices out{adjust, std::move(analytics_)};
  adjust.reset();
  analytics_.reset();
  state_ = State::Released;
  return out;
}

void CpiTestKit::Update() {
  // The cap keeps a long stall out of the play time: with a maximum of 0.1 s, a 2 s frame adds 0.1
  // s.
  const float dt = std::min(time().unscaledDeltaTime(), time().maximumDeltaTime());
  if (saveData_) saveData_->totalPlayTime += dt;
  if (state_ != State::Ready) return;
  if (AdjustWrapper* a = adjust.get()) a->ManualUpdate();
  if (analytics_) analytics_->TrySend();
}

// Update changes the play time in memory alone, so this save is what carries it to the preference
// store.
void CpiTestKit::OnApplicationPause(bool paused) {
  const double now = time().realtimeSinceStartup();
  if (paused)
    suspendTime_ = now;
  else if (suspendTime_ > 0)
    levelStartTime_ += now - suspendTime_;  // paused time is not level time
  Save();
}

void CpiTestKit::Save() {
  if (!saveData_) return;
  engine::PlayerPrefs* prefs = scene().GetService<engine::PlayerPrefs>();
  if (!prefs) {
    engine::Debug::LogError("CpiTestKit: no preference store; the record is not saved");
    return;
  }
  prefs->SetString(kSaveKey, engine::ToJson(*saveData_));
  prefs->Save();
}

void CpiTestKitLauncher::Start() {
  if (scene().FindObjectOfType<CpiTestKit>(true)) return;
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  engine::GameObject* kit = resources ? resources->InstantiatePrefab(CpiTestKit::kPrefabPath, scene()) : nullptr;
  if (!kit) engine::Debug::LogError(std::string("CpiTestKitLauncher: no object template at ") + CpiTestKit::kPrefabPath);
  // The engine has a single scene, so the kit survives for the life of the run as it is.
}

void CpiTestKit::SaveData::Reflect(engine::TypeBuilder<CpiTestKit::SaveData>& t) {
  t.Field("totalPlayTime", &SaveData::totalPlayTime).Field("levelIndex", &SaveData::levelIndex);
}

void CpiTestKit::Reflect(engine::TypeBuilder<CpiTestKit>& t) { t.Field("adjust", &CpiTestKit::adjust); }

}  // namespace Orvane::HyperCasual
