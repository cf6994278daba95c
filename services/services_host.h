// The one entry point through which the app runs the services in its scene: the SDK stand-ins,
// the boot component, the system service with its ad service and sound manager, and (until the
// game's root component exists) a stand-in that starts the system service.
//
// App wiring, after the scene has its PlayerPrefs and Paths services and its Resources system:
//   ServicesOptions o; o.dataDir = paths.persistentDataPath; o.sdkSettingsFile = <--sdk FILE>;
//   o.abOverrides = <each --ab PREFIX=VALUE, through ParseAbOverride>;
//   std::string error; auto services = InstallServices(scene, o, &error);
//   if (!services) { print error; exit 2; }
// and keep `services` alive while the scene runs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "services/ab_test.h"
#include "services/ad_keys.h"
#include "services/app_platform.h"
#include "services/cpi_test_kit.h"
#include "services/system_service.h"
#include "services/sdk/sdk_services.h"
#include "services/sdk/sdk_settings.h"

namespace Orvane::HyperCasual {

class CpiTestKit;
class SystemService;
class LocalFirebaseSdk;
class LocalAdjustSdk;
class LocalMediationSdk;
class LocalStoreReviewSdk;

struct ServicesOptions {
  std::filesystem::path dataDir;                         // <data>; the SDK records go to <data>/sdk
  std::optional<std::filesystem::path> sdkSettingsFile;  // --sdk FILE
  std::optional<SdkSettings> sdkSettings;                // used instead of the file when given
  std::optional<std::filesystem::path> buildConfigFile;  // default: <Paths::dataPath>/config/build.json
  std::vector<AbOverride> abOverrides;                   // --ab PREFIX=VALUE
  // Start the system service from a stand-in with an empty A/B list; off once the game's root
  // component starts it.
  bool standInMain = true;
};

// What InstallServices made; keep it alive while the scene runs frames. It may be destroyed before
// or after the scene: going first, it detaches what it lent the scene.
class ServicesHost {
 public:
  ~ServicesHost();
  CpiTestKit& kit() const { return *kit_; }
  SystemService& systemService() const { return *systemService_; }  // while the scene keeps it
  LocalFirebaseSdk& firebaseSdk() const { return *firebaseSdk_; }
  LocalAdjustSdk& adjustSdk() const { return *adjustSdk_; }
  LocalMediationSdk& mediationSdk() const { return *mediationSdk_; }
  LocalStoreReviewSdk& storeReviewSdk() const { return *storeReviewSdk_; }
  AppPlatform& platform() { return *platform_; }

 private:
  friend std::unique_ptr<ServicesHost> InstallServices(engine::Scene&, const ServicesOptions&, std::string*);
  engine::Scene* scene_ = nullptr;
  SdkServices sdks_;
  AppPlatform ownPlatform_;
  AppPlatform* platform_ = &ownPlatform_;
  AdKeys::Registration keysRegistration_;
  engine::Ref<CpiTestKit> kit_;
  engine::Ref<SystemService> systemService_;
  LocalFirebaseSdk* firebaseSdk_ = nullptr;
  LocalAdjustSdk* adjustSdk_ = nullptr;
  LocalMediationSdk* mediationSdk_ = nullptr;
  LocalStoreReviewSdk* storeReviewSdk_ = nullptr;
};

// Null and `error` (a usage error for the app to print and exit 2 with) when the SDK settings
// cannot be read, the scene has no PlayerPrefs, or a QA override names no test of the A/B list.
std::unique_ptr<ServicesHost> InstallServices(engine::Scene& scene, const ServicesOptions& options, std::string* error);

// Gives the service its content through the scene's Resources: the quality settings
// (kResolutionSettingsPath) and the overlay canvas with the hidden code, the debug menu template
// and the level-move buttons. Missing content is logged and leaves that part off (no quality
// scaling, no debug menu); the game still runs. InstallServices calls it.
void InstallServiceContent(engine::Scene& scene, SystemService& service);

// Until the game's root component exists: starts the system service with the boot component and
// an empty A/B list. Replace it with the game's `Main`, which calls ManualStart with its tests.
class ServicesStandInMain : public engine::Component {
 public:
  engine::Ref<SystemService> systemService;
  engine::Ref<CpiTestKit> cpiTestKit;

 protected:
  void Start() override;
};

}  // namespace Orvane::HyperCasual
