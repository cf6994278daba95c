/*
 * Starts the app services in a fixed order, then drives them once per frame and keeps the player's
 * saved record. ManualStart fills saveData_ and analytics_ before it sets started_, and Update
 * does nothing until then, so the per-frame code can use both without checks. ManualStart also
 * launches CoStart, which brings up ads, the build number and Firebase, and reports the test
 * groups. Changes to the record reach the preference store through Save. The listeners added at
 * start-up are taken off by Unsubscribe, on destroy or in the destructor.
 */
#include "services/system_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/paths.h"
#include "engine/core/player_prefs.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "services/app_platform.h"
#include "services/cpi_test_kit.h"
#include "services/debug/service_canvas.h"
#include "services/exception_report.h"
#include "services/number_text.h"
#include "services/pointer/full_screen_input_handler.h"
#include "services/sdk/sdk_services.h"

namespace Orvane::HyperCasual {

namespace {
// The switch acts on the output itself, so no source (music, one-shots, ads) is heard while off.
void ApplySoundSwitch(engine::Scene& scene, bool on) {
  if (engine::AudioSystem* audio = scene.GetSystem<engine::AudioSystem>()) audio->setVolume(on ? 1.0f : 0.0f);
}
}  // namespace

namespace {

// Used when the app gives no platform description.
AppPlatform& DefaultPlatform() {
  // A function-local static gives one shared instance that lives until the program exits, so a
  // pointer to it kept in lowMemorySource_ stays valid.
  static AppPlatform platform;
  return platform;
}

// A decimal build number; surrounding white space is allowed, anything else gives 0.
int ParseBuildVersion(std::string_view text) {
  const std::optional<std::string> value{std::string(text)};
  return ToInt(value, 0);
}

}  // namespace

// ManualStart calls this before it reads the saved record, so the record types are in the registry
// by the time JSON is parsed. SaveUserData relies on the registry too: it refuses a type that is
// not registered as a record.
void RegisterServiceTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterRecord<SystemService::SaveData>("Orvane.HyperCasual.SystemService.SaveData");
  r.RegisterRecord<CpiTestKit::SaveData>("Orvane.HyperCasual.CpiTestKit.SaveData");
  r.RegisterRecord<ResolutionSettings>("Orvane.HyperCasual.ResolutionSettings");
  RegisterDebugTypes();
  Orvane::RegisterPointerTypes();
  r.RegisterComponent<AdjustWrapper>("Orvane.HyperCasual.AdjustWrapper");
  r.RegisterComponent<CpiTestKit>("Orvane.HyperCasual.CpiTestKit");
  r.RegisterComponent<CpiTestKitLauncher>("Orvane.HyperCasual.CpiTestKitLauncher");
  r.RegisterComponent<SoundManager>("Orvane.HyperCasual.SoundManager");
  r.RegisterComponent<AdService>("Orvane.HyperCasual.AdService");
  r.RegisterComponent<NoConnectionWindow>("Orvane.HyperCasual.NoConnectionWindow");
  r.RegisterComponent<SystemService>("Orvane.HyperCasual.SystemService");
}

SystemService::~SystemService() { Unsubscribe(); }

// Looks the platform up again on each call and never returns null, so callers test only the
// individual callbacks, which may be empty.
AppPlatform* SystemService::Platform() const {
  AppPlatform* platform = scene().GetService<AppPlatform>();
  return platform ? platform : &DefaultPlatform();
}

// Divides as doubles: 60000/1001 is about 59.94 and gives 60, while 125/2 is 62.5 and gives 62,
// the even neighbour. A denominator of zero or less counts as rate 0 and so gives 60, as does a
// rate above 10000.
int SystemService::TargetFrameRateFor(int numerator, int denominator) {
  const double rate = denominator > 0 ? static_cast<double>(numerator) / denominator : 0;
  if (!(rate > 0) || rate > 10000) return 60;
  return static_cast<int>(std::nearbyint(rate));  // the default rounding mode: ties to even
}

// ---- start-up ----

void SystemService::ManualStart(CpiTestKit& cpiTestKit, AbTestEntries abTestEntries,
                                std::function<void()> onTestGroupAssign) {
  // The flag is set near the end of this method, so a repeated call after a completed start
  // changes nothing.
  if (started_) {
    engine::Debug::LogError("SystemService.ManualStart: called twice; ignored");
    return;
  }
  RegisterServiceTypes();
  // The log listener below compares against this thread, so ManualStart has to be called on the
  // main thread.
  mainThread_ = std::this_thread::get_id();
  AppPlatform& platform = *Platform();

  // 1. Take over analytics and attribution from the boot component.
  CpiTestKit::InnerServices inner = cpiTestKit.ReleaseInnerServices();
  // Must be set before the next line, because a newly made Analytics is built on adjust_. From
  // there on analytics_ is not null, which the later steps, CoStart and Update depend on.
  adjust_ = inner.adjust;
  analytics_ = inner.analytics ? std::move(inner.analytics) : std::make_unique<Analytics>(adjust_);

  // 2. Frame-rate target from the display's refresh rate.
  targetFrameRate_ = TargetFrameRateFor(platform.refreshRateNumerator, platform.refreshRateDenominator);
  if (platform.setTargetFrameRate) platform.setTargetFrameRate(targetFrameRate_);
  engine::Debug::Log("SystemService.ManualStart: refreshRate=" + std::to_string(targetFrameRate_));

  // 3. Screen.
  physicalWidth_ = platform.screenWidth;
  physicalHeight_ = platform.screenHeight;
  physicalDpi_ = platform.screenDpi;
  renderSize_ = {physicalWidth_, physicalHeight_};

  // 5. The saved record; unreadable data counts as none.
  engine::PlayerPrefs* prefs = scene().GetService<engine::PlayerPrefs>();
  // Without a preference store the text is empty and start-up continues as a first open.
  const std::string text = prefs ? prefs->GetString(kSaveKey) : std::string();
  engine::Debug::Log("SaveData: " + text);
  if (!text.empty()) {
    SaveData record;
    std::string error;
    // Parses into a local record, so a failed read cannot leave a half-filled saveData_; it stays
    // empty and step 6 builds a fresh one.
    if (engine::FromJson(text, record, &error)) {
      record.Verify(resolutionSettings.defaultUrpDpi);
      saveData_ = std::move(record);
    } else {
      engine::Debug::LogException("SystemService.SaveData cannot be read: " + error, "SystemService.ManualStart");
    }
  }

  // 6. First open: a new record (saved at the next save point) and the install time.
  if (!saveData_) {
    // From here on saveData_ holds a value, whichever path was taken, and the steps below
    // dereference it unchecked.
    saveData_ = SaveData(resolutionSettings.defaultUrpDpi, false);
    saveData_->firstOpenTime = UtcText(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
    const std::int64_t installTime = GetInstallTimestamp();
    analytics_->AddEvent(std::string("ov_first_open"), {Analytics::Param("install_time", installTime)});
  }

  // 7. The saved quality. Without presets it stays unapplied and the services still start.
  try {
    // The returned density is the one really in effect and can differ from the saved one. If 300
    // was saved and 260 comes back, 260 is stored, so later decisions start from the true value;
    // an equal value costs no write.
    const float dpi = UpdateResolution(saveData_->urpDpi, saveData_->msaa, saveData_->shadowCascadeEnabled);
    if (dpi != saveData_->urpDpi) {
      saveData_->urpDpi = dpi;
      Save();
    }
  } catch (const std::exception& e) {
    engine::Debug::LogException(e, "SystemService.ManualStart");
  }

  // 8. A/B groups, drawn once per install; QA draws go over them before the game reads them.
  abTestEntries_ = std::move(abTestEntries);
  // The callback runs after the draw but before the QA overrides, so it sees the drawn groups. The
  // overrides are applied at every start, not just when groups are drawn.
  if (!saveData_->testGroupAssigned) {
    InitializeAbTests();
    if (onTestGroupAssign) onTestGroupAssign();
  }
  ApplyQaOverrides();

  // 9. Log stream (main thread only) and low-memory notice.
  logListener_ = engine::Debug::AddListener(
      [self = engine::Ref<SystemService>(this), thread = mainThread_](const engine::LogEntry& entry) {
        // Entries from other threads are dropped because the handler uses analytics_ without a
        // lock.
        if (entry.type != engine::LogType::Exception || std::this_thread::get_id() != thread) return;
        if (SystemService* s = self.get()) s->OnException(entry.message, entry.trace);
      });
  // Remembers the very object the listener is added to, so that DetachPlatform removes it from the
  // same one.
  lowMemorySource_ = &platform;
  lowMemoryListener_ = platform.lowMemory.Add([self = engine::Ref<SystemService>(this)] {
    if (SystemService* s = self.get()) s->OnLowMemory();
  });

  // 4. and 10. The hidden command and the developer level buttons.
  WireDebugHooks();

  // 11. Sound, at the player's saved switch.
  if (SoundManager* sound = soundManager.get()) sound->ManualStart();
  ApplySoundSwitch(scene(), SoundEnabled());

  // Set before the coroutine starts, when everything Update needs is in place.
  started_ = true;
  // 12. The start routine runs at once up to its first wait.
  StartCoroutine(CoStart());
}

// The only wait is for the ad service's start routine; without an ad service this runs through to
// its end in one go. What follows the wait may run in a later frame, so component references are
// fetched again there.
engine::Routine SystemService::CoStart() {
  // Null entries are skipped, and if several have the prefix "Banner" the last one decides. The
  // flag is set before the ad routine is started.
  for (const AbTestEntryPtr& entry : abTestEntries_)
    if (entry && entry->prefix == "Banner") AbTestsBase::Banner = GetTestGroupBoolValue(*entry);

  std::shared_ptr<AdKeys> keys = AdKeys::Instantiate();
  if (AdService* ads = adService.get()) co_yield ads->CoStart(*this, analytics_.get(), keys);
  if (AdjustWrapper* a = adjust_.get()) a->OnMaxSdkInitialized();

  // A missing resource leaves buildVersion_ at 0, the same value as unreadable text.
  if (engine::Resources* resources = scene().GetSystem<engine::Resources>())
    if (auto text = resources->Load<engine::TextAsset>("Orvane/buildVersion")) buildVersion_ = ParseBuildVersion(text->text);

  const SdkServices* sdks = scene().GetService<SdkServices>();
  AdService* ads = adService.get();
  // Held as a shared pointer because analytics receives it as well. A platform without SDK
  // services passes a null Firebase SDK.
  firebase_ = std::make_shared<FirebaseWrapper>(ads && ads->IsInChina(), sdks ? sdks->firebase : nullptr,
                                                time().realtimeSinceStartup());
  analytics_->SetFirebase(firebase_);

  std::vector<std::pair<std::string, std::string>> properties;
  const auto& values = saveData_->testGroupValues;
  // The property name comes from the position in the record: values A and B become test_group_0 =
  // A and test_group_1 = B. Reordering the tests would therefore change what each property means.
  for (std::size_t i = 0; i < values.size(); ++i) properties.emplace_back("test_group_" + std::to_string(i), values[i]);
  analytics_->SetUserProperty(std::move(properties));
}

// Can run repeatedly, as it does when OnDestroy is followed by the destructor: an id of 0 means no
// listener, and each id is cleared after removal.
void SystemService::Unsubscribe() {
  if (logListener_ != 0) engine::Debug::RemoveListener(logListener_);
  logListener_ = 0;
  DetachPlatform();
}

// Clearing the pointer matters as much as removing the listener: a later Unsubscribe then no
// longer touches a platform that may be gone.
void SystemService::DetachPlatform() {
  if (lowMemoryListener_ != 0 && lowMemorySource_) lowMemorySource_->lowMemory.Remove(lowMemoryListener_);
  lowMemoryListener_ = 0;
  lowMemorySource_ = nullptr;
}

void SystemService::OnDestroy() { Unsubscribe(); }

// ---- per frame ----

void SystemService::Update() {
  if (!started_) return;
  // Unscaled time keeps counting when the game slows or pauses its time scale. The cap limits a
  // long stall: with a maximum of 0.1, a frame of 5 seconds adds 0.1.
  const float dt = std::min(time().unscaledDeltaTime(), time().maximumDeltaTime());
  // Level time and level frames stop together during an ad, so an average frame time taken from
  // them is not distorted by it.
  if (!AdPlaying()) {
    saveData_->totalPlayTime += dt;
    levelTime_ += dt;
    interstitialTimer_ += dt;
    ++levelFrames_;
  }
  if (SoundManager* sound = soundManager.get()) {
    // The music stopped for an advertisement comes back once it has closed.
    if (!AdPlaying()) sound->PlayStartupBgm();
    sound->ManualUpdate(dt);
  }
  if (AdService* ads = adService.get()) ads->ManualUpdate();
  // Gets the uncapped time, unlike the sound manager, so a long stall counts in full here.
  if (NoConnectionWindow* window = noConnectionWindow_.get()) window->ManualUpdate(time().unscaledDeltaTime());
  // The attribution check comes later in the frame, so an event added there meets this call in the
  // next frame at the earliest.
  analytics_->TrySend();
  RefreshCanvas();
  SendAttributionIfReady();
}

// Polled each frame until the wrapper has attribution data, then sent once. The flag is not part
// of the saved record, so the event can be sent again after a relaunch.
void SystemService::SendAttributionIfReady() {
  if (attributionSent_) return;
  AdjustWrapper* a = adjust_.get();
  const AdjustWrapper::AttributionInfo* info = a ? a->Attribution() : nullptr;
  if (!info) return;
  attributionSent_ = true;
  using P = Analytics::Param;
  analytics_->AddEvent(std::string("ov_attribution"),
                       {P("attr_ad_id", info->AdId), P("attr_network", info->Network), P("attr_ad_group", info->AdGroup),
                        P("attr_campaign", info->Campaign), P("attr_creative", info->Creative),
                        P("attr_click_label", info->ClickLabel), P("attr_tracker_name", info->TrackerName),
                        P("attr_tracker_token", info->TrackerToken), P("attr_cost_type", info->CostType),
                        P("attr_cost_amount", info->CostAmount.value_or(0.0)),
                        P("attr_cost_currency", info->CostCurrency),
                        P("attr_fb_install_referrer", info->FbInstallReferrer)});
  engine::Debug::Log(info->ToString());
}

// ---- log stream and low memory ----

void SystemService::OnException(const std::string& logString, const std::string& stackTrace) {
  // The log text is made from the parameters before they are moved into the event, so this order
  // must stay. LogError is used because an entry of type Exception would come back through the
  // listener and call this method again.
  std::vector<Analytics::Param> params = ExceptionParameters(logString, stackTrace);
  engine::Debug::LogError(ExceptionLogText(params));
  if (analytics_) analytics_->AddEvent(std::string("ov_exception"), std::move(params));
}

void SystemService::OnLowMemory() {
  engine::Debug::Log("SystemService.OnLowMemory: unloading the assets nothing uses");
  if (engine::Resources* resources = scene().GetSystem<engine::Resources>()) resources->UnloadUnusedAssets();
}

// ---- save record ----

void SystemService::Save() {
  // Before ManualStart there is no record, and the call quietly does nothing.
  if (!saveData_) return;
  engine::PlayerPrefs* prefs = scene().GetService<engine::PlayerPrefs>();
  if (!prefs) {
    engine::Debug::LogError("SystemService: no preference store; the record is not saved");
    return;
  }
  // Writes the whole record each time. User data sits inside it as a string that is itself JSON.
  prefs->SetString(kSaveKey, engine::ToJson(*saveData_));
  prefs->Save();
}

std::int64_t SystemService::GetInstallTimestamp() const {
  const engine::Paths* paths = scene().GetService<engine::Paths>();
  const auto directories = paths ? InstallDirectories(paths->dataPath, paths->streamingAssetsPath)
                                 : std::vector<std::filesystem::path>{};
  // The qualified name is required: inside this class the plain name finds this method, not the
  // free function. Without paths the list of directories is empty.
  return Orvane::HyperCasual::GetInstallTimestamp(directories, directoryTimeReader);
}

// ---- vibration ----

bool SystemService::HasVibrator() const { return Platform()->hasVibrator; }

void SystemService::SetEnableVibration(bool value) {
  if (!saveData_) return;
  saveData_->vibrationEnabled = value;
  Save();
}

// Before ManualStart the call has no effect, neither on a record nor on the volume; ManualStart
// later applies the saved switch.
void SystemService::SetEnableSound(bool value) {
  if (!saveData_) return;
  saveData_->soundEnabled = value;
  Save();
  ApplySoundSwitch(scene(), value);
}

// Does nothing before ManualStart, since VibrationEnabled is false without a record, or when the
// platform supplies no callback. VibrateStrong uses the same callback with 100 instead of 5.
void SystemService::VibrateWeak() {
  if (!VibrationEnabled()) return;
  if (auto& pulse = Platform()->vibrate) pulse(5);
}

void SystemService::VibrateDefault() {
  if (!VibrationEnabled()) return;
  if (auto& vibrate = Platform()->vibrateDefault) vibrate();
}

void SystemService::VibrateStrong() {
  if (!VibrationEnabled()) return;
  if (auto& pulse = Platform()->vibrate) pulse(100);
}

// These names are the keys of the stored JSON, so renaming one cuts off the values players have
// already saved under it.
void SystemService::SaveData::Reflect(engine::TypeBuilder<SystemService::SaveData>& t) {
  t.Field("totalPlayTime", &SaveData::totalPlayTime)
      .Field("vibrationEnabled", &SaveData::vibrationEnabled)
      .Field("soundEnabled", &SaveData::soundEnabled)
      .Field("testGroupAssigned", &SaveData::testGroupAssigned)
      .Field("reviewRequested", &SaveData::reviewRequested)
      .Field("testGroupValues", &SaveData::testGroupValues)
      .Field("urpDpi", &SaveData::urpDpi)
      .Field("msaa", &SaveData::msaa)
      .Field("shadowCascadeEnabled", &SaveData::shadowCascadeEnabled)
      .Field("firstOpenTime", &SaveData::firstOpenTime)
      .Field("userData", &SaveData::userData)
      .Field("prevFps", &SaveData::prevFps)
      .Field("prevUrpDpi", &SaveData::prevUrpDpi);
}

// Lists just the settings placed on the scene object. Run-time state, the game's callbacks and
// directoryTimeReader are left out, so they have to be set from code.
void SystemService::Reflect(engine::TypeBuilder<SystemService>& t) {
  t.Field("reviewRequestTimeInSeconds", &SystemService::reviewRequestTimeInSeconds)
      .Field("resolutionSettings", &SystemService::resolutionSettings)
      .Field("soundManager", &SystemService::soundManager)
      .Field("adService", &SystemService::adService)
      .Field("canvas", &SystemService::canvas)
      .Field("canvasTransform", &SystemService::canvasTransform)
      .Field("hiddenCommand", &SystemService::hiddenCommand)
      .Field("debugMenuTemplate", &SystemService::debugMenuTemplate)
      .Field("levelButtonsRoot", &SystemService::levelButtonsRoot)
      .Field("prevLevelButton", &SystemService::prevLevelButton)
      .Field("nextLevelButton", &SystemService::nextLevelButton);
}

}  // namespace Orvane::HyperCasual
