/*
 * Simulates interstitial, rewarded and banner ads: calls are recorded, outcomes are drawn from
 * seeded random rates, and results go out through events_. No event is raised inside the call that
 * causes it; Later puts it in pending_ and OnFrameBegin delivers it once it is due. A full-screen
 * ad goes from Load to a ready Slot and then to show_, which StepShow runs by the clock and
 * EndShow clears. Banners follow their own refresh timer in StepBanner. In interactive mode an
 * overlay draws this state, and its buttons call ClickAd, CloseAd and ClickBanner.
 */
#include "services/sdk/local_mediation_sdk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/platform/device_profile.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Orvane::HyperCasual {

namespace {

using OJson = nlohmann::ordered_json;

// These words become part of recorded names such as load_interstitial and rewarded_load_failed, so
// changing one changes the record's format.
const char* FormatName(bool interstitial) { return interstitial ? "interstitial" : "rewarded"; }

// Above every game and service canvas, as the real ad's own screen is.
constexpr int kOverlaySortingOrder = 30000;

}  // namespace

LocalMediationSdk::LocalMediationSdk(engine::Scene& scene, const std::filesystem::path& sdkFolder,
                                     MediationSdkSettings settings, bool interactive)
    : scene_(scene),
      settings_(std::move(settings)),
      interactive_(interactive),
      record_(sdkFolder / "mediation.jsonl"),
      random_(static_cast<std::mt19937::result_type>(settings_.seed)) {}

LocalMediationSdk::~LocalMediationSdk() = default;

double LocalMediationSdk::Now() const { return scene_.time().unscaledTimeAsDouble(); }

bool LocalMediationSdk::Draw(double rate) {
  // One draw per decision keeps the sequence the same whatever the rates.
  const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
  // The draw lies in [0, 1) and the comparison is strict, so a rate of 0 never succeeds and a rate
  // of 1 always does.
  return u < rate;
}

void LocalMediationSdk::Later(double delay, std::function<void()> deliver) {
  // A negative delay counts as zero. Even a zero delay waits for OnFrameBegin, so callers finish
  // their own state changes before a handler runs; order_ settles the order of equal due times.
  pending_.push_back({Now() + std::max(0.0, delay), order_++, std::move(deliver)});
}

void LocalMediationSdk::Record(OJson line) {
  OJson out;
  // Rounded to milliseconds: 12.34567 is written as 12.346. Setting it first puts the time at the
  // front of each line, because ordered_json keeps insertion order.
  out["time"] = std::round(Now() * 1000.0) / 1000.0;
  for (auto it = line.begin(); it != line.end(); ++it) out[it.key()] = *it;
  record_.Append(out);
}

void LocalMediationSdk::RecordCallback(const char* name, const std::string& adUnitId, OJson extra) {
  OJson line{{"callback", name}, {"ad_unit", adUnitId}};
  // Callers with nothing to add pass a null value, which is skipped here.
  if (extra.is_object())
    for (auto it = extra.begin(); it != extra.end(); ++it) line[it.key()] = *it;
  Record(std::move(line));
}

bool LocalMediationSdk::Reachable() const {
  const engine::DeviceProfile* device = scene_.GetService<engine::DeviceProfile>();
  // A scene without a device profile counts as online.
  return !device || device->reachable;
}

MediationAdInfo LocalMediationSdk::Info(const std::string& adUnitId, const std::optional<std::string>& placement,
                                        double revenue) const {
  return {adUnitId, settings_.networkName, placement, revenue};
}

void LocalMediationSdk::Initialize() {
  Record({{"call", "initialize"}});
  // A repeated call is recorded but starts no second delay and brings no second initialized
  // callback.
  if (initializing_ || initialized_) return;
  initializing_ = true;
  Later(settings_.initDelaySeconds, [this] {
    initialized_ = true;
    Record({{"callback", "initialized"}, {"country_code", settings_.countryCode}});
    engine::Debug::Log("Mediation (local stand-in): initialised, country " + settings_.countryCode);
  });
}

// ---- loading ----

void LocalMediationSdk::LoadInterstitial(const std::string& adUnitId) { Load(Format::Interstitial, adUnitId); }
void LocalMediationSdk::LoadRewarded(const std::string& adUnitId) { Load(Format::Rewarded, adUnitId); }

// Serves both formats with one body: the two member pointers name the matching events and the flag
// picks one. The callback is recorded before the handlers run, so anything they record in turn
// comes after it.
template <class Event, class... Args>
void LocalMediationSdk::SendFullScreen(bool interstitial, const char* what, Event MediationEvents::*interstitialEvent,
                                       Event MediationEvents::*rewardedEvent, const std::string& adUnitId,
                                       nlohmann::ordered_json extra, const Args&... args) {
  RecordCallback((std::string(FormatName(interstitial)) + "_" + what).c_str(), adUnitId, std::move(extra));
  (events_.*(interstitial ? interstitialEvent : rewardedEvent)).Invoke(adUnitId, args...);
}

// Ends in exactly one loaded or load_failed event per accepted request. A slot that is already
// ready stays ready while another load runs, and also if that load fails.
void LocalMediationSdk::Load(Format format, const std::string& adUnitId) {
  const bool interstitial = format == Format::Interstitial;
  Record({{"call", std::string("load_") + FormatName(interstitial)}, {"ad_unit", adUnitId}});
  Slot& slot = Slots(format)[adUnitId];
  if (slot.loading) return;  // one request at a time per unit, as the real network does
  auto fail = [this, format, interstitial, adUnitId](double delay, MediationErrorInfo error) {
    Later(delay, [this, format, interstitial, adUnitId, error] {
      // Cleared before the event goes out, so a handler may call Load again straight away without
      // being turned down as already loading.
      Slots(format)[adUnitId].loading = false;
      SendFullScreen(interstitial, "load_failed", &MediationEvents::interstitialLoadFailed,
                     &MediationEvents::rewardedLoadFailed, adUnitId, {{"code", error.code}, {"message", error.message}},
                     error);
    });
  };
  // The loading flag is not set yet at this point, so each call made before initialisation gets
  // its own failure.
  if (!initialized_) return fail(0, {-5601, "SDK not initialised"});
  slot.loading = true;
  // Drawn before the network test, so an offline load uses up a draw as well and later outcomes do
  // not shift.
  const bool filled = Draw(interstitial ? settings_.fillRate : settings_.rewardedFillRate);
  if (!Reachable()) return fail(settings_.loadSeconds, {-1009, "No network connection"});
  if (!filled) return fail(settings_.loadSeconds, {204, "No fill"});
  Later(settings_.loadSeconds, [this, format, interstitial, adUnitId] {
    Slot& s = Slots(format)[adUnitId];
    s.loading = false;
    // Set before the event, so a handler that shows the ad at once finds it ready.
    s.ready = true;
    SendFullScreen(interstitial, "loaded", &MediationEvents::interstitialLoaded, &MediationEvents::rewardedLoaded,
                   adUnitId, {}, Info(adUnitId, std::nullopt, 0));
  });
}

bool LocalMediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
  // Uses find, not the indexing that Load uses, so asking about an unknown unit does not create a
  // slot for it.
  auto it = interstitials_.find(adUnitId);
  return it != interstitials_.end() && it->second.ready;
}

bool LocalMediationSdk::IsRewardedReady(const std::string& adUnitId) const {
  auto it = rewardeds_.find(adUnitId);
  return it != rewardeds_.end() && it->second.ready;
}

// ---- full-screen shows ----

void LocalMediationSdk::ShowInterstitial(const std::string& adUnitId, const std::optional<std::string>& placement,
                                         const std::optional<std::string>& customData) {
  ShowFullScreen(Format::Interstitial, adUnitId, placement, customData);
}

void LocalMediationSdk::ShowRewarded(const std::string& adUnitId, const std::optional<std::string>& placement,
                                     const std::optional<std::string>& customData) {
  ShowFullScreen(Format::Rewarded, adUnitId, placement, customData);
}

// Either starts a show or queues one display_failed event. The requested placement and the
// format's revenue are fixed in info here and travel with the later events of this show.
void LocalMediationSdk::ShowFullScreen(Format format, const std::string& adUnitId,
                                       const std::optional<std::string>& placement,
                                       const std::optional<std::string>& customData) {
  const bool interstitial = format == Format::Interstitial;
  Record({{"call", std::string("show_") + FormatName(interstitial)},
          {"ad_unit", adUnitId},
          {"placement", OrNull(placement)},
          {"custom_data", OrNull(customData)}});
  Slot& slot = Slots(format)[adUnitId];
  const MediationAdInfo info = Info(adUnitId, placement, interstitial ? settings_.interstitialRevenue : settings_.rewardedRevenue);
  auto displayFailed = [this, interstitial, adUnitId, info](MediationErrorInfo error) {
    Later(0, [this, interstitial, adUnitId, info, error] {
      SendFullScreen(interstitial, "display_failed", &MediationEvents::interstitialDisplayFailed,
                     &MediationEvents::rewardedDisplayFailed, adUnitId,
                     {{"code", error.code}, {"message", error.message}}, error, info);
    });
  };
  // Tested before the slot is touched, so an ad refused because another one is showing stays
  // loaded for a later try.
  if (show_) return displayFailed({-23, "Another ad is showing"});
  if (!slot.ready) return displayFailed({-24, "Ad not ready"});
  slot.ready = false;  // a loaded ad is shown once
  // All three draws are made before any is acted on, so an attempt that gets this far takes three
  // numbers whether or not it fails. A failed display has already used up the ad, and the unit
  // must be loaded again.
  const bool fails = Draw(settings_.displayFailRate);
  const bool stuck = Draw(settings_.stuckRate);
  const bool clicks = Draw(settings_.clickRate);
  if (fails) return displayFailed({-4205, "Ad failed to display"});

  Show show;
  show.format = format;
  show.info = info;
  show.start = Now();
  show.length = interstitial ? settings_.interstitialSeconds : settings_.rewardedSeconds;
  // A simulated click falls halfway: a 30 second ad started at 100 is clicked at 115.
  if (clicks) show.clickAt = show.start + show.length * 0.5;
  show.stuck = stuck;
  show_ = show;
  // Revenue is paid on the impression, as the real network reports it.
  Later(0, [this, interstitial, adUnitId, info] {
    SendFullScreen(interstitial, "revenue_paid", &MediationEvents::interstitialRevenuePaid,
                   &MediationEvents::rewardedRevenuePaid, adUnitId,
                   {{"revenue", info.revenue}, {"network", OrNull(info.networkName)}}, info);
  });
  if (interactive_) BuildOverlay();
}

void LocalMediationSdk::ClickAd() {
  if (!show_) return;
  const bool interstitial = show_->format == Format::Interstitial;
  // Copied, because the show may have ended by the time the click is delivered.
  const MediationAdInfo info = show_->info;
  Later(0, [this, interstitial, info] {
    SendFullScreen(interstitial, "clicked", &MediationEvents::interstitialClicked, &MediationEvents::rewardedClicked,
                   info.adUnitId, {}, info);
  });
}

void LocalMediationSdk::CloseAd() {
  // Ignored until the ad has run its full length. A stuck show does close, but no hidden event
  // follows.
  if (show_ && show_->ended) EndShow(!show_->stuck);
}

void LocalMediationSdk::EndShow(bool report) {
  // Needs a running show. The copy is taken before the reset, and since show_ is empty when the
  // hidden event arrives, its handler can start the next ad.
  const Show show = *show_;
  show_.reset();
  if (interactive_ && panel_) panel_->SetActive(false);
  if (!report) {
    Record({{"note", "ad closed without reporting"}, {"ad_unit", show.info.adUnitId}});
    return;
  }
  const bool interstitial = show.format == Format::Interstitial;
  Later(0, [this, interstitial, info = show.info] {
    SendFullScreen(interstitial, "hidden", &MediationEvents::interstitialHidden, &MediationEvents::rewardedHidden,
                   info.adUnitId, {}, info);
  });
}

// Advances the running show by the clock. If one long frame passes both the click time and the
// end, the events are still queued as click, reward, hidden.
void LocalMediationSdk::StepShow() {
  if (!show_) return;
  const double now = Now();
  if (show_->clickAt && now >= *show_->clickAt) {
    // Cleared first, so the automatic click happens once per show.
    show_->clickAt.reset();
    ClickAd();
  }
  if (!show_->ended && now >= show_->start + show_->length) {
    // Keeps the reward from being queued again on later frames while an interactive show waits for
    // its close control.
    show_->ended = true;
    // The reward depends on the ad reaching its end and not on how it closes, so a stuck rewarded
    // ad grants it too.
    if (show_->format == Format::Rewarded && settings_.grantReward) {
      Later(0, [this, info = show_->info] {
        const MediationReward reward{"coins", 1};
        RecordCallback("rewarded_received_reward", info.adUnitId, {{"label", reward.label}, {"amount", reward.amount}});
        events_.rewardedReceivedReward.Invoke(info.adUnitId, reward, info);
      });
    }
    // Nobody is there to press the close control of a headless run.
    if (!interactive_) EndShow(!show_->stuck);
  }
}

// ---- banner ----

void LocalMediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  Record({{"call", "create_banner"},
          {"ad_unit", adUnitId},
          {"position", position == BannerPosition::BottomCenter ? "bottom_center" : "top_center"}});
  // Replaces any earlier banner along with its colour, visibility and timer; there is one banner
  // at a time.
  banner_ = Banner{adUnitId};
  banner_->nextRefresh = Now() + settings_.loadSeconds;
}

void LocalMediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, MediationRgba color) {
  Record({{"call", "set_banner_background_color"}, {"ad_unit", adUnitId}, {"rgba", {color.r, color.g, color.b, color.a}}});
  // A call for a unit other than the current banner's is recorded but changes nothing.
  if (banner_ && banner_->adUnitId == adUnitId) banner_->background = color;
}

void LocalMediationSdk::ShowBanner(const std::string& adUnitId) {
  Record({{"call", "show_banner"}, {"ad_unit", adUnitId}});
  if (banner_ && banner_->adUnitId == adUnitId) banner_->visible = true;
}

void LocalMediationSdk::HideBanner(const std::string& adUnitId) {
  Record({{"call", "hide_banner"}, {"ad_unit", adUnitId}});
  if (banner_ && banner_->adUnitId == adUnitId) banner_->visible = false;
}

void LocalMediationSdk::ClickBanner() {
  if (!bannerVisible()) return;
  const MediationAdInfo info = Info(banner_->adUnitId, std::nullopt, 0);
  Later(0, [this, info] {
    RecordCallback("banner_clicked", info.adUnitId);
    events_.bannerClicked.Invoke(info.adUnitId, info);
  });
}

void LocalMediationSdk::RefreshBanner() {
  // A banner that was on screen since the last refresh has earned; then a new one loads.
  const std::string unit = banner_->adUnitId;
  // A banner's first refresh finds loaded unset and pays nothing. Created at 0 with a load time of
  // 1 and a refresh time of 10, a visible, filled banner loads at 1 and first pays at 11.
  if (banner_->loaded && banner_->visible) {
    const MediationAdInfo paid = Info(unit, std::nullopt, settings_.bannerRevenue);
    Later(0, [this, paid] {
      RecordCallback("banner_revenue_paid", paid.adUnitId, {{"revenue", paid.revenue}});
      events_.bannerRevenuePaid.Invoke(paid.adUnitId, paid);
    });
  }
  const bool clicks = Draw(settings_.clickRate);
  // When offline or unfilled, loaded keeps its value, so a banner loaded earlier stays up and can
  // earn again at the next refresh.
  if (!Reachable() || !Draw(settings_.fillRate)) return;
  banner_->loaded = true;
  if (clicks && banner_->visible) ClickBanner();
  const MediationAdInfo info = Info(unit, std::nullopt, 0);
  Later(0, [this, info] {
    RecordCallback("banner_loaded", info.adUnitId);
    events_.bannerLoaded.Invoke(info.adUnitId, info);
  });
}

void LocalMediationSdk::StepBanner() {
  if (!banner_ || !initialized_ || Now() < banner_->nextRefresh) return;
  // Counted from now and not from the missed due time, so a long frame leads to one refresh and
  // not to a burst of them. A banner created before initialisation refreshes in the first frame
  // after it.
  banner_->nextRefresh = Now() + settings_.bannerRefreshSeconds;
  RefreshBanner();
}

void LocalMediationSdk::ShowMediationDebugger() {
  Record({{"call", "show_mediation_debugger"}});
  std::string text = "Mediation debugger (local stand-in): initialised=" + std::string(initialized_ ? "yes" : "no") +
                     " country=" + settings_.countryCode + " network=" + settings_.networkName;
  // A slot can be ready and loading at once; ready is then the state printed.
  for (const auto& [unit, slot] : interstitials_)
    text += " interstitial " + unit + (slot.ready ? " ready" : slot.loading ? " loading" : " empty");
  for (const auto& [unit, slot] : rewardeds_)
    text += " rewarded " + unit + (slot.ready ? " ready" : slot.loading ? " loading" : " empty");
  engine::Debug::Log(text);
}

// ---- frame ----

void LocalMediationSdk::OnFrameBegin() {
  // Both steps run before the queue is read, so their zero-delay events go out in this same frame.
  StepShow();
  StepBanner();
  // Due callbacks in the order they were queued; those queued meanwhile wait for a later frame.
  const double now = Now();
  // Taken out of pending_ before delivery, because the callbacks queue further entries there.
  std::vector<Pending> due;
  std::erase_if(pending_, [&](Pending& p) {
    // The small tolerance stops rounding in the time sums from putting a callback off by a frame.
    if (p.due > now + 1e-9) return false;
    due.push_back(std::move(p));
    return true;
  });
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    // Due time comes first and queue order only breaks ties: an entry due at 5.0 precedes one due
    // at 5.1 even if it was queued later.
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Pending& p : due) p.deliver();
  // Last, so the overlay shows whatever the callbacks have just changed.
  if (interactive_) UpdateOverlay();
}

// ---- the window's overlay ----

void LocalMediationSdk::BuildOverlay() {
  // The objects are created once, by the first show or the first visible banner, and afterwards
  // only switched on and off.
  if (!overlay_) {
    using namespace engine;
    GameObject& root = scene_.CreateGameObject("MediationOverlay");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = kOverlaySortingOrder;
    CanvasScaler& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The sizes and offsets below are in units of this 1080 by 1920 layout, not in screen pixels.
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = 0.5f;
    root.AddComponent<GraphicRaycaster>();
    overlay_ = &root;

    GameObject& panel = scene_.CreateGameObject(kFullScreenAdName, &root.transform());
    panel.AddComponent<RectTransform>().StretchToParent();
    panel.AddComponent<Image>().setColor({0.05f, 0.05f, 0.08f, 0.97f});
    // A tap on the ad is a click.
    panel.AddComponent<Button>().clicked.Add([this] { ClickAd(); });
    panel_ = &panel;

    GameObject& label = scene_.CreateGameObject("Label", &panel.transform());
    RectTransform& labelRect = label.AddComponent<RectTransform>();
    labelRect.sizeDelta = {600, 300};
    Text& text = label.AddComponent<Text>();
    text.setFontSize(36);
    text.setAlignment(TextAnchor::MiddleCenter);
    text.setColor(Color::white());
    // The label takes no hits, so a tap on the words reaches the panel behind it and counts as a
    // click.
    text.setRaycastTarget(false);
    panelText_ = &text;

    GameObject& close = scene_.CreateGameObject(kCloseControlName, &panel.transform());
    RectTransform& closeRect = close.AddComponent<RectTransform>();
    // Both anchors sit in the top right corner, so the negative offset below moves the control 60
    // units inward on each axis.
    closeRect.anchorMin = closeRect.anchorMax = {1, 1};
    closeRect.anchoredPosition = {-60, -60};
    closeRect.sizeDelta = {80, 80};
    close.AddComponent<Image>().setColor({0.85f, 0.85f, 0.85f, 1});
    close.AddComponent<Button>().clicked.Add([this] { CloseAd(); });
    GameObject& cross = scene_.CreateGameObject("X", &close.transform());
    cross.AddComponent<RectTransform>().StretchToParent();
    Text& crossText = cross.AddComponent<Text>();
    crossText.setFontSize(44);
    crossText.setAlignment(TextAnchor::MiddleCenter);
    crossText.setText("X");
    crossText.setRaycastTarget(false);
    closeButton_ = &close;

    GameObject& strip = scene_.CreateGameObject("Banner", &root.transform());
    RectTransform& stripRect = strip.AddComponent<RectTransform>();
    stripRect.anchorMin = {0, 0};
    // The anchors span the bottom edge, so a width delta of 0 means the full width, and the height
    // is a fixed 100.
    stripRect.anchorMax = {1, 0};
    stripRect.pivot = {0.5f, 0};
    stripRect.sizeDelta = {0, 100};
    strip.AddComponent<Image>().setColor({0.75f, 0.75f, 0.75f, 0.75f});
    strip.AddComponent<Button>().clicked.Add([this] { ClickBanner(); });
    GameObject& bannerLabel = scene_.CreateGameObject("Label", &strip.transform());
    bannerLabel.AddComponent<RectTransform>().StretchToParent();
    Text& bannerText = bannerLabel.AddComponent<Text>();
    bannerText.setFontSize(28);
    bannerText.setAlignment(TextAnchor::MiddleCenter);
    bannerText.setText("Test banner - " + settings_.networkName);
    bannerText.setRaycastTarget(false);
    bannerStrip_ = &strip;
  }
  // Matters when a banner caused the build, since no ad is showing then and the full-screen panel
  // must stay hidden.
  if (panel_) panel_->SetActive(show_.has_value());
}

void LocalMediationSdk::UpdateOverlay() {
  const bool bannerOn = bannerVisible();
  // Without a banner there is nothing to build here; ShowFullScreen builds the overlay for its own
  // ads.
  if (!overlay_ && !bannerOn) return;
  if (!overlay_) BuildOverlay();
  if (bannerStrip_) {
    if (bannerStrip_->activeSelf() != bannerOn) bannerStrip_->SetActive(bannerOn);
    // Applied every frame while visible, so a background colour set after the strip was built
    // still appears.
    if (bannerOn)
      if (engine::Image* image = bannerStrip_->GetComponent<engine::Image>())
        image->setColor({banner_->background.r, banner_->background.g, banner_->background.b, banner_->background.a});
  }
  if (panel_ && panel_->activeSelf() != show_.has_value()) panel_->SetActive(show_.has_value());
  if (!show_) return;
  // Clamped at zero and rounded up below, so 4.2 seconds left reads as 5 and the countdown stays
  // at 1 until the ad ends.
  const double left = std::max(0.0, show_->start + show_->length - Now());
  if (engine::Text* text = panelText_.get())
    text->setText(std::string(show_->format == Format::Interstitial ? "Interstitial ad" : "Rewarded ad") + "\n" +
                  settings_.networkName + "\n" +
                  (show_->ended ? std::string("Close with X") : std::to_string(static_cast<int>(std::ceil(left)))));
  // The close control appears only once the ad has ended, the same condition CloseAd tests.
  if (closeButton_ && closeButton_->activeSelf() != show_->ended) closeButton_->SetActive(show_->ended);
}

}  // namespace Orvane::HyperCasual
