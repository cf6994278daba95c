// SystemService: the one facade through which the game reaches the app services. A component on
// the game scene, started once by the game's root component (ManualStart), after which its own
// per-frame update counts play time, steps the sound manager and the ad service, flushes analytics
// and sends the attribution event. It owns its saved record (JSON in the preference store), the
// A/B test draws, exception forwarding, the low-memory response and the vibration switch.
//
// Sections: settings and state; start-up; per frame; save record; level telemetry; A/B tests;
// vibration; user-data slot; quality; debug menu; ads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/json_record.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "services/ab_test.h"
#include "services/ad_service.h"
#include "services/adjust_wrapper.h"
#include "services/analytics.h"
#include "services/firebase_wrapper.h"
#include "services/install_timestamp.h"
#include "services/no_connection_window.h"
#include "services/debug/debug_menu_base.h"
#include "services/debug/fps_view.h"
#include "services/debug/hidden_command.h"
#include "services/resolution_settings.h"
#include "services/sound_manager.h"

namespace Orvane::HyperCasual {

class CpiTestKit;
struct AppPlatform;

class IVibrator {
 public:
  virtual ~IVibrator() = default;
  virtual bool HasVibrator() const = 0;
  virtual bool VibrationEnabled() const = 0;
  virtual void SetEnableVibration(bool value) = 0;
  virtual void VibrateWeak() = 0;
  virtual void VibrateDefault() = 0;
  virtual void VibrateStrong() = 0;
};

class SystemService : public engine::Component, public IVibrator {
 public:
  static constexpr const char* kSaveKey = "Orvane.HyperCasual.SystemService.SaveData";

  // The saved record: public fields in this order, names as keys.
  struct SaveData {
    double totalPlayTime = 0;
    bool vibrationEnabled = true;
    bool soundEnabled = true;
    bool testGroupAssigned = false;
    bool reviewRequested = false;
    std::vector<std::string> testGroupValues;
    float urpDpi = 0;
    int msaa = 1;
    bool shadowCascadeEnabled = false;
    std::string firstOpenTime;
    std::string userData;
    float prevFps = 0;
    float prevUrpDpi = 0;

    SaveData() = default;
    // A fresh record with this density (when it is 0 in the record) and cascade switch.
    SaveData(float dpi, bool cascade) : shadowCascadeEnabled(cascade) {
      if (urpDpi == 0) urpDpi = dpi;
    }
    // Restores the invariants after a load: msaa 0 -> 1, urpDpi 0 -> the default density.
    void Verify(float defaultDpi) {
      if (msaa == 0) msaa = 1;
      if (urpDpi == 0) urpDpi = defaultDpi;
    }
    static void Reflect(engine::TypeBuilder<SaveData>& t);
  };

  // ---- settings (set on the scene object) ----
  int reviewRequestTimeInSeconds = 1200;
  ResolutionSettings resolutionSettings;
  engine::Ref<SoundManager> soundManager;
  engine::Ref<AdService> adService;
  // The service's own overlay canvas, and the parent of the debug menu, FPS view and no-connection
  // window created on it.
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Transform> canvasTransform;
  // The hidden code that opens the debug menu, the template the menu is made from, and the
  // developer level-move buttons (their root inactive at start).
  engine::Ref<HiddenCommand> hiddenCommand;
  engine::Ref<DebugMenuBase> debugMenuTemplate;
  engine::Ref<engine::GameObject> levelButtonsRoot;
  engine::Ref<engine::Button> prevLevelButton;
  engine::Ref<engine::Button> nextLevelButton;

  static void Reflect(engine::TypeBuilder<SystemService>& t);

  // Set by the game; invoked by the developer buttons and the debug menu.
  std::function<void()> OnPrevLevelButton, OnNextLevelButton, OnResetAbTests;

  ~SystemService() override;

  // ---- start-up ----
  // Once, from the game's root component. `onTestGroupAssign` (may be empty) runs only when the
  // groups are drawn during this call. Returns before the start routine (ads, Firebase, test-group
  // user properties) has ended.
  void ManualStart(CpiTestKit& cpiTestKit, AbTestEntries abTestEntries, std::function<void()> onTestGroupAssign = {});
  bool started() const { return started_; }

  // QA draws stored over the drawn groups at every ManualStart, before the game reads them. The
  // caller validates them against the game's tests first (CheckQaOverrides).
  void SetQaOverrides(std::vector<AbOverride> overrides) { qaOverrides_ = std::move(overrides); }

  // ---- state ----
  const std::optional<SaveData>& saveData() const { return saveData_; }
  SaveData* mutableSaveData() { return saveData_ ? &*saveData_ : nullptr; }
  Analytics* analytics() const { return analytics_.get(); }
  AdjustWrapper* adjust() const { return adjust_.get(); }
  FirebaseWrapper* firebase() const { return firebase_.get(); }
  const AbTestEntries& abTestEntries() const { return abTestEntries_; }
  bool attributionSent() const { return attributionSent_; }
  float levelTime() const { return levelTime_; }
  int levelFrames() const { return levelFrames_; }
  int targetFrameRate() const { return targetFrameRate_; }
  int physicalWidth() const { return physicalWidth_; }
  int physicalHeight() const { return physicalHeight_; }
  float physicalDpi() const { return physicalDpi_; }

  SoundManager* GetSoundManager() const { return soundManager.get(); }
  int BuildVersion() const { return buildVersion_; }
  float ScreenDpi() const { return saveData_ ? saveData_->urpDpi : 0; }
  bool HasHighPerformance() const { return saveData_ && saveData_->urpDpi >= physicalDpi_; }
  IVibrator& Vibrator() { return *this; }

  // The refresh rate rounded to the nearest integer, ties to even; 60 for a rate that is not a
  // positive number.
  static int TargetFrameRateFor(int numerator, int denominator);

  // ---- log stream and low memory ----
  // Forwards an uncaught exception as "ov_exception".
  void OnException(const std::string& logString, const std::string& stackTrace);
  // Unloads every asset that nothing references.
  void OnLowMemory();
  // Stops listening to the platform's low-memory notice (its owner is going away).
  void DetachPlatform();

  // ---- save record ----
  // Writes the record to the preference store and flushes it at once.
  void Save();
  // The install timestamp of the first open (install_timestamp.h) for this install's folders.
  std::int64_t GetInstallTimestamp() const;
  // How folder creation times are read; tests replace it.
  DirectoryTimeReader directoryTimeReader = ReadDirectoryCreateTime;

  // ---- level telemetry and play time ----
  void OnLevelStart(bool sendEvent);
  void OnLevelEnd(bool sendEvent);
  void OnPastLevelEnd(bool sendEvent);
  void OnLevelFail(bool sendEvent);
  void OnPastLevelFail(bool sendEvent);
  double TotalPlayTime() const { return saveData_ ? saveData_->totalPlayTime : 0; }

  // ---- A/B tests ----
  void ResetAbTests();
  std::optional<std::string> GetTestGroupRawValue(int index) const;
  bool TryGetTestGroupStringValue(std::optional<std::string>& value, int index, std::string_view prefix) const;
  bool HasTestGroupValue(const AbTestEntry& entry) const;
  std::string GetTestGroupStringValue(int index, std::string_view prefix, std::string defaultValue) const;
  std::string GetTestGroupStringValue(const AbTestEntry& entry) const;
  std::string GetTestGroupStringValue(const AbTestEntry* entry, std::string defaultValue) const;
  bool GetTestGroupBoolValue(int index, std::string_view prefix, bool defaultValue) const;
  bool GetTestGroupBoolValue(const AbTestEntry& entry) const;
  bool GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const;
  int GetTestGroupIntValue(int index, std::string_view prefix, int defaultValue) const;
  int GetTestGroupIntValue(const AbTestEntry& entry) const;
  int GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const;
  float GetTestGroupFloatValue(int index, std::string_view prefix, float defaultValue) const;
  float GetTestGroupFloatValue(const AbTestEntry& entry) const;
  float GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const;

  // ---- vibration ----
  bool HasVibrator() const override;
  bool VibrationEnabled() const override { return saveData_ && saveData_->vibrationEnabled; }
  void SetEnableVibration(bool value) override;
  void VibrateWeak() override;
  void VibrateDefault() override;
  void VibrateStrong() override;

  // ---- sound: the record's soundEnabled; off silences the whole audio output ----
  bool SoundEnabled() const { return !saveData_ || saveData_->soundEnabled; }
  void SetEnableSound(bool value);

  // ---- user-data slot (the game keeps its own save file instead) ----
  template <class T>
  bool SaveUserData(const T& data);
  template <class T>
  T LoadUserData() const;
  bool HasUserData() const { return saveData_ && !saveData_->userData.empty(); }

  // ---- quality (system_service_resolution.cpp) ----
  // Applies a quality: picks the preset for the render size, writes its anti-aliasing, cascades
  // and shadow distance, sets the render resolution and makes the preset active. Returns the
  // effective render density (below `dpi` when the screen is coarser, above it when the minimum
  // size raised it). Throws std::runtime_error when there are no presets.
  float UpdateResolution(float dpi, int msaa, bool shadowCascadeEnabled);
  // Evaluates a level period (milliseconds per frame) and applies the quality it leads to.
  void TryChangeResolution(double avgFrameTime);
  // Applies and saves a quality when it differs from the saved one.
  void TryUpdateResolution(float newDpi, int newMsaa, bool newShadowCascadeEnabled, float fps);
  // One step up: density x 1.1 below the screen's, else msaa x 2 up to 4, else cascades on when
  // the settings allow them.
  void UpResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const;
  // One step down: cascades off, else msaa halved, else density x 0.9.
  void DownResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const;
  static int RoundUp4(int x) { return (x + 3) / 4 * 4; }
  // A shadow distance over the cascades' own (0 clears it), applied to the active preset at once.
  void SetShadowDistanceOverride(float value);
  void ClearShadowDistanceOverride() { SetShadowDistanceOverride(0); }
  // The render resolution last applied (the physical size before any).
  engine::Vector2Int renderSize() const { return renderSize_; }
  // The preset last made active; null before any.
  const std::shared_ptr<engine::QualityPreset>& activeQuality() const { return activeQuality_; }

  // ---- debug menu (services/debug/system_service_debug.cpp) ----
  // Creates the menu under the canvas on first use, then shows it.
  void ShowDebugMenu();
  void SetEnableFpsView(bool enabled);
  void SetEnableLevelMoveDebug(bool enabled);
  // Opens the mediation SDK's debugger where the ad service offers one.
  void ShowMediationDebugger();
  DebugMenuBase* debugMenu() const { return debugMenu_.get(); }
  FpsView* fpsView() const { return fpsView_.get(); }
  // Enables the canvas exactly while something on it is visible.
  void RefreshCanvas();

  // ---- ads (pacing here; loading and showing in the ad service) ----
  bool AdPlaying() const { return adService && adService->Playing(); }
  bool LastRewardedReceived() const { return adService && adService->LastRewardedReceived(); }
  // Play time since the last shown interstitial (not counted while an ad plays); 0 at launch.
  float InterstitialTimer() const { return interstitialTimer_; }
  void ResetInterstitialTimer() { interstitialTimer_ = 0; }
  bool RewardedReady() const { return adService && adService->RewardedReady(); }
  bool InterstitialReady() const { return adService && adService->InterstitialReady(); }
  // Asks the ad service for a rewarded ad (the next one after a show, too).
  void LoadRewarded() {
    if (AdService* ads = adService.get()) ads->LoadRewarded();
  }
  // The last interstitial attempt showed an ad.
  bool LastInterstitialShown() const { return lastInterstitialShown_; }
  void SetLastInterstitialShown(bool value) { lastInterstitialShown_ = value; }
  // One interstitial attempt: waits behind the no-connection window while offline (when there is
  // one); requests the store review instead, once, after reviewRequestTimeInSeconds of total play;
  // otherwise shows an interstitial when `interval` seconds of play have passed since the last.
  // An empty placement passes none.
  engine::Routine CoTryShowInterstitial(float interval, std::string placement = {});
  // Runs a rewarded show to its end; the caller then reads LastRewardedReceived and asks for the
  // next ad with LoadRewarded.
  engine::Routine CoShowRewarded();
  void HideBanner() {
    if (AdService* ads = adService.get()) ads->HideBanner();
  }
  // Creates the no-connection window under canvasTransform (the game does not use it).
  void InitNoConnectionWindow(float torrelanceSeconds);
  NoConnectionWindow* noConnectionWindow() const { return noConnectionWindow_.get(); }

  void OnPurchase(const Store::Item& item) {
    if (analytics_) analytics_->AddPurchaseEvent(item);
  }
  void CheckAdjustNewAttStatus() {}

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine CoStart();
  void InitializeAbTests();
  void InitializeAbTest(const AbTestEntry& entry);
  void ApplyQaOverrides();
  void SendAttributionIfReady();
  std::string LevelLogText(const char* head) const;
  void ReduceResolution(float& dpi, int& msaa) const;
  // ManualStart's hooks of the developer tools: the hidden code and the level-move buttons.
  void WireDebugHooks();
  std::vector<Analytics::Param> LevelParameters() const;
  void Unsubscribe();
  AppPlatform* Platform() const;

  std::optional<SaveData> saveData_;
  bool lastInterstitialShown_ = false;
  engine::Ref<NoConnectionWindow> noConnectionWindow_;
  std::unique_ptr<Analytics> analytics_;
  engine::Ref<AdjustWrapper> adjust_;
  std::shared_ptr<FirebaseWrapper> firebase_;
  AbTestEntries abTestEntries_;
  std::vector<AbOverride> qaOverrides_;
  bool started_ = false;
  bool attributionSent_ = false;
  float levelTime_ = 0;
  int levelFrames_ = 0;
  float interstitialTimer_ = 0;
  int targetFrameRate_ = 60;
  int physicalWidth_ = 0, physicalHeight_ = 0;
  float physicalDpi_ = 0;
  float shadowDistanceOverride_ = 0;
  engine::Vector2Int renderSize_{0, 0};
  std::shared_ptr<engine::QualityPreset> activeQuality_;
  engine::Ref<DebugMenuBase> debugMenu_;
  engine::Ref<FpsView> fpsView_;
  int buildVersion_ = 0;
  int logListener_ = 0;
  engine::ListenerId lowMemoryListener_ = 0;
  AppPlatform* lowMemorySource_ = nullptr;  // outlives the service (the app's or the default)
  std::thread::id mainThread_;
};

template <class T>
bool SystemService::SaveUserData(const T& data) {
  if (!saveData_) return false;
  if (!engine::detail::IsRegisteredRecord(typeid(T))) {
    engine::Debug::LogException("SerializationException: the user data type is not a registered record",
                                "SystemService.SaveUserData");
    return false;
  }
  try {
    saveData_->userData = engine::ToJson(data);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e, "SystemService.SaveUserData");
    return false;
  }
  Save();
  return true;
}

template <class T>
T SystemService::LoadUserData() const {
  T data{};
  if (saveData_ && !saveData_->userData.empty()) {
    std::string error;
    if (!engine::FromJson(saveData_->userData, data, &error))
      engine::Debug::LogException("SerializationException: the user data cannot be read: " + error,
                                  "SystemService.LoadUserData");
  }
  return data;
}

// Registers the services' components and records with the engine's type registry (harmless twice).
void RegisterServiceTypes();

}  // namespace Orvane::HyperCasual
