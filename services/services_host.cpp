#include "services/services_host.h"

#include "engine/core/debug.h"
#include "engine/core/json_asset.h"
#include "engine/core/paths.h"
#include "engine/core/player_prefs.h"
#include "engine/core/resources.h"
#include "engine/render/quality.h"
#include "services/ad_keys_prototype.h"
#include "services/ad_service.h"
#include "services/adjust_wrapper.h"
#include "services/build_config.h"
#include "services/cpi_test_kit.h"
#include "services/debug/service_canvas.h"
#include "services/hybrid_casual/local_save_data_utility.h"
#include "services/sdk/local_adjust_sdk.h"
#include "services/sdk/local_firebase_sdk.h"
#include "services/sdk/local_mediation_sdk.h"
#include "services/sdk/local_store_review_sdk.h"
#include "engine/platform/window.h"
#include "services/sound_manager.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

ServicesHost::~ServicesHost() {
  Orvane::HybridCasual::LocalSaveDataUtility::reportException = nullptr;  // it reaches our SDK stand-in
  // The scene's objects live only as long as the scene: a live service means a live scene.
  SystemService* service = systemService_.get();
  // scene_ is a plain pointer and cannot tell that its scene has gone; the service reference can,
  // so nothing may touch scene_ before this return.
  if (!service) return;
  service->DetachPlatform();
  // The comparison leaves alone a service that someone else has put in place of ours since; only
  // pointers into this dying host are withdrawn.
  if (scene_->GetService<SdkServices>() == &sdks_) scene_->SetService<SdkServices>(nullptr);
  if (scene_->GetService<AppPlatform>() == &ownPlatform_) scene_->SetService<AppPlatform>(nullptr);
}

void InstallServiceContent(engine::Scene& scene, SystemService& service) {
  engine::Resources* resources = scene.GetSystem<engine::Resources>();
  if (!resources) return;
  if (auto settings = resources->Load<engine::JsonAsset>(kResolutionSettingsPath)) {
    // The presets are resource paths, loaded here; the rest is a plain record.
    const std::string where = std::string(kResolutionSettingsPath) + ".json: ";
    engine::JsonAsset plain;
    // Works on a copy, because the erase below would otherwise change the loaded asset itself.
    plain.json = settings->json;
    std::vector<std::shared_ptr<engine::QualityPreset>> presets;
    if (plain.json.is_object() && plain.json.contains("urpAssets")) {
      const engine::Json& list = plain.json["urpAssets"];
      for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
        auto preset = list[i].is_string() ? resources->Load<engine::QualityPreset>(list[i].get<std::string>()) : nullptr;
        // A bad entry is logged and dropped, and later ones move up: of three paths with the
        // second unusable, the third ends at index 1.
        if (preset)
          presets.push_back(std::move(preset));
        else
          engine::Debug::LogError(where + "urpAssets[" + std::to_string(i) + "]: not a quality preset: " + list[i].dump());
      }
      if (!list.is_array()) engine::Debug::LogError(where + "urpAssets: expected a list of resource paths");
      // `list` refers into this object and dangles after the erase, so its last use must stay
      // above.
      plain.json.erase("urpAssets");
    }
    std::vector<std::string> errors;
    ResolutionSettings loaded;
    // On failure the service keeps the resolution settings it had; the collected errors are logged
    // in either case.
    if (plain.ToRecord(loaded, &errors)) {
      loaded.urpAssets = std::move(presets);
      service.resolutionSettings = std::move(loaded);
    }
    for (const std::string& e : errors) engine::Debug::LogError(where + e);
  } else {
    engine::Debug::LogError(std::string("the quality settings ") + kResolutionSettingsPath + " are missing");
  }
  engine::GameObject* canvas = resources->InstantiatePrefab(SystemServiceCanvas::kPrefabPath, scene);
  SystemServiceCanvas* settings = canvas ? canvas->GetComponent<SystemServiceCanvas>() : nullptr;
  if (settings)
    settings->AttachTo(service);
  else
    engine::Debug::LogError(std::string("the service canvas ") + SystemServiceCanvas::kPrefabPath +
                            " is missing or has no SystemServiceCanvas");
}

// Every check that can return null comes before the first change to the scene, so after a refusal
// the caller still has the scene as it was. Keep new checks above RegisterServiceTypes.
std::unique_ptr<ServicesHost> InstallServices(engine::Scene& scene, const ServicesOptions& options, std::string* error) {
  auto fail = [&](std::string message) -> std::unique_ptr<ServicesHost> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  if (!scene.GetService<engine::PlayerPrefs>()) return fail("the services need the scene's preference store");

  SdkSettings settings;
  // Settings given directly win and the file is then not even read; with neither, the defaults of
  // SdkSettings apply.
  if (options.sdkSettings) {
    settings = *options.sdkSettings;
  } else if (options.sdkSettingsFile) {
    if (std::string e = LoadSdkSettings(*options.sdkSettingsFile, settings); !e.empty()) return fail(e);
  }
  // The stand-in's A/B list is empty, so every override is refused until the game's list exists.
  if (options.standInMain)
    if (std::string e = CheckQaOverrides({}, options.abOverrides); !e.empty()) return fail(e);

  RegisterServiceTypes();
  auto host = std::unique_ptr<ServicesHost>(new ServicesHost());
  host->scene_ = &scene;

  // Build settings for the game's keys; a missing file leaves every key absent (ads and
  // attribution off) and is logged.
  std::filesystem::path buildFile;
  if (options.buildConfigFile)
    buildFile = *options.buildConfigFile;
  else if (const engine::Paths* paths = scene.GetService<engine::Paths>())
    buildFile = DefaultBuildConfigPath(paths->dataPath);
  BuildConfig config;
  // The path is empty when no file was named and the scene has no Paths service; the config then
  // stays empty without a log line.
  if (!buildFile.empty())
    if (std::string e = BuildConfig::Load(buildFile, config); !e.empty()) engine::Debug::LogError(e);
  host->keysRegistration_ = AdKeysPrototype::Register(std::move(config));

  const std::filesystem::path sdkFolder = options.dataDir / "sdk";
  // The host keeps bare pointers to these four systems, which belong to the scene, so its
  // accessors may be used only while the scene lives.
  host->firebaseSdk_ = &scene.AddSystem<LocalFirebaseSdk>(sdkFolder, settings.analytics, scene.time());
  host->adjustSdk_ = &scene.AddSystem<LocalAdjustSdk>(sdkFolder, settings.attribution, scene.time());
  // A person can close the stand-in's ads only when there is a window to see them in.
  const bool interactive = scene.GetSystem<engine::Window>() != nullptr;
  host->mediationSdk_ = &scene.AddSystem<LocalMediationSdk>(scene, sdkFolder, settings.mediation, interactive);
  host->storeReviewSdk_ = &scene.AddSystem<LocalStoreReviewSdk>(sdkFolder, settings.storeReview, scene.time());
  host->sdks_ = {host->firebaseSdk_, host->adjustSdk_, host->mediationSdk_, host->storeReviewSdk_};
  // The scene receives a pointer to a member of the host, not a copy; this is why the destructor
  // has to withdraw it.
  scene.SetService(&host->sdks_);
  // A save file that cannot be read is kept aside and replaced; crash reporting hears of it.
  Orvane::HybridCasual::LocalSaveDataUtility::reportException = [sdk = host->firebaseSdk_](const std::string& m) {
    sdk->RecordException(m);
  };
  // A platform already in the scene takes precedence; otherwise platform_ keeps its initial value,
  // the host's own member.
  if (AppPlatform* given = scene.GetService<AppPlatform>())
    host->platform_ = given;
  else
    scene.SetService(&host->ownPlatform_);

  engine::GameObject& kitObject = scene.CreateGameObject("CpiKit");
  AdjustWrapper& adjust = kitObject.AddComponent<AdjustWrapper>();
  CpiTestKit& kit = kitObject.AddComponent<CpiTestKit>();
  kit.adjust = &adjust;
  host->kit_ = &kit;

  engine::GameObject& serviceObject = scene.CreateGameObject("SystemService");
  AdService& ads = serviceObject.AddComponent<AdService>();
  SoundManager& sound = serviceObject.AddComponent<SoundManager>();
  // This only sets fields; music waits for SoundManager::ManualStart, which reads them.
  ApplyGameSoundSettings(sound, scene.GetSystem<engine::Resources>());
  SystemService& service = serviceObject.AddComponent<SystemService>();
  service.adService = &ads;
  service.soundManager = &sound;
  service.SetQaOverrides(options.abOverrides);
  host->systemService_ = &service;
  InstallServiceContent(scene, service);

  if (options.standInMain) {
    // Start reads both references, so they must be set before the component starts; without them
    // it logs an error and starts nothing.
    auto& main = scene.CreateGameObject("Main").AddComponent<ServicesStandInMain>();
    main.systemService = host->systemService_;
    main.cpiTestKit = host->kit_;
  }
  return host;
}

void ServicesStandInMain::Start() {
  SystemService* service = systemService.get();
  CpiTestKit* kit = cpiTestKit.get();
  if (!service || !kit) {
    engine::Debug::LogError("ServicesStandInMain: no system service or boot component to start");
    return;
  }
  // The empty test list is the same one InstallServices checked the overrides against.
  service->ManualStart(*kit, {}, nullptr);
}

}  // namespace Orvane::HyperCasual
