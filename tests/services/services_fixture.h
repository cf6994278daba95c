// Shared fixtures of the services tests: SDK fakes that record every call and complete or fail on
// demand, and a scene on the fixed clock with a preference store in a throwaway data folder.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"
#include "services/ad_service.h"
#include "services/adjust_wrapper.h"
#include "services/app_platform.h"
#include "services/cpi_test_kit.h"
#include "services/sdk/sdk_services.h"
#include "services/services_host.h"
#include "services/sound_manager.h"
#include "services/system_service.h"

namespace services_test {

using namespace Orvane::HyperCasual;

// A data folder removed with the fixture.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("stretchy-services-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class FakeFirebaseSdk : public IFirebaseSdk {
 public:
  struct LoggedEvent {
    std::string name;
    std::vector<FirebaseParameter> parameters;
  };
  std::vector<LoggedEvent> events;
  std::vector<std::pair<std::string, std::string>> userProperties;
  std::atomic<bool> fatalReporting{false};
  std::vector<std::string> recordedExceptions;
  int checksStarted = 0;

  void CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> onComplete) override {
    ++checksStarted;
    pending_ = std::move(onComplete);
  }
  // Runs the pending completion on a background thread, as the SDK does, and waits for it.
  void CompleteCheck(FirebaseDependencyStatus status) {
    auto done = std::move(pending_);
    pending_ = nullptr;
    ASSERT_TRUE(done) << "no dependency check was started";
    std::thread worker([&] { done(status); });
    worker.join();
  }
  void LogEvent(const std::string& name) override { events.push_back({name, {}}); }
  void LogEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters) override {
    events.push_back({name, parameters});
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    userProperties.emplace_back(name, value);
  }
  void SetReportUncaughtExceptionsAsFatal(bool value) override { fatalReporting = value; }
  void RecordException(const std::string& message) override { recordedExceptions.push_back(message); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
  }

 private:
  std::function<void(FirebaseDependencyStatus)> pending_;
};

class FakeAdjustSdk : public IAdjustSdk {
 public:
  std::optional<AdjustConfig> config;
  std::vector<AdjustEvent> events;
  std::vector<AdjustAdRevenue> adRevenue;

  void Start(AdjustConfig c) override { config = std::move(c); }
  void GetAdid(std::function<void(const std::optional<std::string>&)> onAdid) override {
    pending_.push_back(std::move(onAdid));
  }
  void TrackEvent(const AdjustEvent& event) override { events.push_back(event); }
  void TrackAdRevenue(const AdjustAdRevenue& revenue) override { adRevenue.push_back(revenue); }

  // Answers every device-id request made so far, in order.
  void AnswerAdids(const std::optional<std::string>& adid = std::string("adid-1")) {
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& callback : due) callback(adid);
  }
  std::size_t pendingAdids() const { return pending_.size(); }

  // The callback parameter `key` of a tracked event; nullopt when it is missing or absent.
  static std::optional<std::string> Param(const AdjustEvent& e, const std::string& key) {
    for (auto& [k, v] : e.callbackParameters)
      if (k == key) return v;
    return std::nullopt;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(Param(e, "event_name").value_or("<none>"));
    return out;
  }

 private:
  std::vector<std::function<void(const std::optional<std::string>&)>> pending_;
};

// A scene on the fixed clock with a preference store in a temp folder, SDK fakes and the
// services' objects made as the host makes them. Reopen() starts a new launch on the same folder.
class ServiceScene {
 public:
  explicit ServiceScene(const std::filesystem::path& dataDir, double step = 1.0 / 60.0) : dataDir_(dataDir) {
    Open(step);
  }

  void Reopen(double step = 1.0 / 60.0) {
    service = nullptr;
    kit = nullptr;
    scene.reset();
    prefs.reset();
    platform.lowMemory.Clear();
    Open(step);
  }

  // Starts the system service as the game's root component does.
  void Start(AbTestEntries entries = {}, std::function<void()> onAssign = {}) {
    service->ManualStart(*kit, std::move(entries), std::move(onAssign));
  }
  // The Firebase adapter made by the start routine finishes its check.
  void CompleteFirebase(FirebaseDependencyStatus status = FirebaseDependencyStatus::Available) {
    firebase->CompleteCheck(status);
  }

  // Declared before the scene, so they outlive it.
  std::unique_ptr<FakeFirebaseSdk> firebase;
  std::unique_ptr<FakeAdjustSdk> adjust;
  SdkServices sdks;
  engine::Paths paths;
  AppPlatform platform;
  std::unique_ptr<engine::PlayerPrefs> prefs;
  std::unique_ptr<engine::Scene> scene;
  CpiTestKit* kit = nullptr;
  SystemService* service = nullptr;
  AdService* ads = nullptr;

 private:
  void Open(double step) {
    // Records a test writes before start-up (a seeded save) need their types known.
    RegisterServiceTypes();
    firebase = std::make_unique<FakeFirebaseSdk>();
    adjust = std::make_unique<FakeAdjustSdk>();
    sdks = {firebase.get(), adjust.get()};
    prefs = std::make_unique<engine::PlayerPrefs>(dataDir_ / "prefs.json");
    scene = std::make_unique<engine::Scene>();
    scene->time().setClock(std::make_unique<engine::FixedStepClock>(step));
    paths.persistentDataPath = dataDir_;
    paths.dataPath = dataDir_ / "install" / "data";
    paths.assetsPath = paths.dataPath / "assets";
    paths.streamingAssetsPath = paths.assetsPath / "StreamingAssets";
    scene->SetService(prefs.get());
    scene->SetService(&paths);
    scene->SetService(&platform);
    scene->SetService(&sdks);
    engine::GameObject& kitObject = scene->CreateGameObject("CpiKit");
    AdjustWrapper& wrapper = kitObject.AddComponent<AdjustWrapper>();
    kit = &kitObject.AddComponent<CpiTestKit>();
    kit->adjust = &wrapper;
    engine::GameObject& serviceObject = scene->CreateGameObject("SystemService");
    ads = &serviceObject.AddComponent<AdService>();
    SoundManager& sound = serviceObject.AddComponent<SoundManager>();
    service = &serviceObject.AddComponent<SystemService>();
    service->adService = ads;
    service->soundManager = &sound;
    // One quality preset, as the app's settings always give some.
    service->resolutionSettings.urpAssets = {std::make_shared<engine::QualityPreset>(2048)};
    // Fixed folder times keep install_time stable.
    service->directoryTimeReader = [](const std::filesystem::path&, std::string*) -> std::optional<std::int64_t> {
      return 1700000000;
    };
  }

  std::filesystem::path dataDir_;
};

inline std::vector<std::string> QueueNames(const Analytics& analytics) {
  std::vector<std::string> out;
  for (auto& e : analytics.queue()) out.push_back(e.CustomName.value_or(AdjustWrapper::EventName(e)));
  return out;
}

inline const Analytics::Param* FindParam(const Analytics::Event& e, const std::string& name) {
  for (auto& p : e.Parameters)
    if (p.CustomName == name) return &p;
  return nullptr;
}

// The services installed on a data folder as the app installs them, on a fixed frame clock:
// <dir>/build.json is the build config, <dir>/install the install folder. Seed `prefs` before
// Install() to start from a saved record.
struct InstalledServicesScene {
  InstalledServicesScene(const std::filesystem::path& dir, const std::filesystem::path& assetRoot, double fps)
      : prefs(dir / "prefs.json"), dataDir(dir) {
    paths.persistentDataPath = dir;
    paths.dataPath = dir / "install";
    paths.streamingAssetsPath = paths.dataPath / "assets" / "StreamingAssets";
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(1.0 / fps));
    scene.AddSystem<engine::Resources>(assetRoot);
    scene.SetService(&prefs);
    scene.SetService(&paths);
  }

  // False (with `error` set) when the services could not be installed.
  bool Install(const std::optional<SdkSettings>& sdk) {
    ServicesOptions options;
    options.dataDir = dataDir;
    options.buildConfigFile = dataDir / "build.json";
    options.sdkSettings = sdk;
    host = InstallServices(scene, options, &error);
    return host != nullptr;
  }

  engine::PlayerPrefs prefs;
  engine::Paths paths;
  engine::Scene scene;
  std::unique_ptr<ServicesHost> host;
  std::string error;

 private:
  std::filesystem::path dataDir;
};

}  // namespace services_test
