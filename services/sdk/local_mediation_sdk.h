// Local stand-in of the ad-mediation SDK: an ad network that lives in the program.
//
// It initialises a configured delay after Initialize. Loads take a configured time and fill by a
// configured rate (a device without network fails them). A shown full-screen ad covers the screen
// for its configured length on a canvas above everything: in a window a panel with a countdown
// and, at its end, a close control; headless it closes itself. It then sends the reward (rewarded
// ads, when configured), and hidden; a configured share of shows fail to display instead, and a
// configured share never report closing. Every shown ad pays its configured revenue; a banner
// shown at the bottom pays at each refresh. Clicks come by a configured rate or from ClickAd /
// ClickBanner.
//
// Every call and every callback is appended to <sdk folder>/mediation.jsonl. Callbacks are queued
// and delivered on the main thread at frame begin, never inside the call that caused them. Draws
// come from a generator seeded by the settings, so a headless run repeats exactly.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_system.h"
#include "services/sdk/json_lines.h"
#include "services/sdk/mediation_sdk.h"
#include "services/sdk/sdk_settings.h"

namespace engine {
class Scene;
class GameObject;
class Text;
class Button;
class Image;
}  // namespace engine

namespace Orvane::HyperCasual {

class LocalMediationSdk final : public engine::SceneSystem, public IMediationSdk {
 public:
  // Names of the full-screen ad in a window and of its close control (the X shown once the ad's
  // time is up), for scripted taps.
  static constexpr const char* kFullScreenAdName = "FullScreenAd";
  static constexpr const char* kCloseControlName = "AdCloseControl";

  // `interactive`: a person can see and close the ad (a window run); otherwise ads close themselves.
  LocalMediationSdk(engine::Scene& scene, const std::filesystem::path& sdkFolder, MediationSdkSettings settings,
                    bool interactive);
  ~LocalMediationSdk() override;

  MediationEvents& events() override { return events_; }
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  std::string CountryCode() const override { return settings_.countryCode; }
  void LoadInterstitial(const std::string& adUnitId) override;
  void LoadRewarded(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  bool IsRewardedReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId, const std::optional<std::string>& placement,
                        const std::optional<std::string>& customData) override;
  void ShowRewarded(const std::string& adUnitId, const std::optional<std::string>& placement,
                    const std::optional<std::string>& customData) override;
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, MediationRgba color) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void ShowMediationDebugger() override;

  void OnFrameBegin() override;

  // The player taps the full-screen ad on show, or the banner.
  void ClickAd();
  void ClickBanner();
  // The player closes the ad on show with its close control (offered once its time is up).
  void CloseAd();

  bool showingAd() const { return show_.has_value(); }
  bool closeOffered() const { return show_ && show_->ended; }
  bool bannerVisible() const { return banner_ && banner_->visible && banner_->loaded; }
  const MediationSdkSettings& settings() const { return settings_; }
  const std::filesystem::path& recordFile() const { return record_.file(); }

 private:
  enum class Format { Interstitial, Rewarded };
  struct Slot {
    bool loading = false;
    bool ready = false;
  };
  struct Show {
    Format format = Format::Interstitial;
    MediationAdInfo info;
    double start = 0;
    double length = 0;
    std::optional<double> clickAt;
    bool stuck = false;
    bool clicked = false;
    bool ended = false;  // its time is up; the reward (if any) has been sent
  };
  struct Banner {
    std::string adUnitId;
    bool visible = false;
    bool loaded = false;
    bool clicked = false;
    double nextRefresh = 0;
    MediationRgba background{0, 0, 0, 0};
  };
  struct Pending {
    double due;
    long long order;
    std::function<void()> deliver;
  };

  double Now() const;
  bool Draw(double rate);
  void Later(double delay, std::function<void()> deliver);
  void Record(nlohmann::ordered_json line);
  void RecordCallback(const char* name, const std::string& adUnitId, nlohmann::ordered_json extra = {});
  // Records "<format>_<what>" and raises the format's event of the pair.
  template <class Event, class... Args>
  void SendFullScreen(bool interstitial, const char* what, Event MediationEvents::*interstitialEvent,
                      Event MediationEvents::*rewardedEvent, const std::string& adUnitId,
                      nlohmann::ordered_json extra, const Args&... args);
  bool Reachable() const;
  MediationAdInfo Info(const std::string& adUnitId, const std::optional<std::string>& placement, double revenue) const;

  void Load(Format format, const std::string& adUnitId);
  void ShowFullScreen(Format format, const std::string& adUnitId, const std::optional<std::string>& placement,
                      const std::optional<std::string>& customData);
  void EndShow(bool report);
  void StepShow();
  void StepBanner();
  void RefreshBanner();
  std::map<std::string, Slot>& Slots(Format format) { return format == Format::Interstitial ? interstitials_ : rewardeds_; }
  const std::map<std::string, Slot>& Slots(Format format) const {
    return format == Format::Interstitial ? interstitials_ : rewardeds_;
  }

  // The window's ad panel and banner strip; only made when interactive.
  void BuildOverlay();
  void UpdateOverlay();

  engine::Scene& scene_;
  MediationSdkSettings settings_;
  bool interactive_;
  JsonLinesFile record_;
  MediationEvents events_;
  std::mt19937 random_;
  bool initializing_ = false;
  bool initialized_ = false;
  double initializedAt_ = 0;
  std::map<std::string, Slot> interstitials_, rewardeds_;
  std::optional<Show> show_;
  std::optional<Banner> banner_;
  std::vector<Pending> pending_;
  long long order_ = 0;

  engine::Ref<engine::GameObject> overlay_;
  engine::Ref<engine::GameObject> panel_, bannerStrip_;
  engine::Ref<engine::Text> panelText_;
  engine::Ref<engine::GameObject> closeButton_;
};

}  // namespace Orvane::HyperCasual
