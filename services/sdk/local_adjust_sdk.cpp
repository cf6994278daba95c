/*
 * Imitates the SDK with files and the frame clock. Tracking calls append to their record file at
 * once, while the device id and the attribution are only answered from OnFrameBegin. That method
 * must therefore run each frame, and the attribution also waits for Start.
 */
#include "services/sdk/local_adjust_sdk.h"

#include <random>

#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/serialize.h"

namespace Orvane::HyperCasual {

namespace {

using OJson = nlohmann::ordered_json;

// Accepts exactly the form Adid generates, 32 lowercase hex digits; uppercase letters or a
// different length are refused.
bool IsAdid(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

LocalAdjustSdk::LocalAdjustSdk(const std::filesystem::path& sdkFolder, AttributionSdkSettings settings,
                               engine::Time& time)
    : settings_(std::move(settings)),
      time_(time),
      adidFile_(sdkFolder / "adjust_adid.txt"),
      events_(sdkFolder / "adjust_events.jsonl"),
      adRevenue_(sdkFolder / "adjust_ad_revenue.jsonl") {}

void LocalAdjustSdk::Start(AdjustConfig config) {
  config_ = std::move(config);
  // A second Start replaces the config and restarts the delay, but an attribution that has already
  // been reported is not reported again.
  attributionDue_ = time_.unscaledTimeAsDouble() + settings_.attributionDelaySeconds;
  engine::Debug::Log(std::string("Adjust (local stand-in): started, ") +
                     (config_->appToken && !config_->appToken->empty() ? "app token set" : "no app token"));
}

// Looks in memory first, then in the file, and generates an id last. A missing file or one with
// malformed content leads to a new id, which overwrites it.
const std::string& LocalAdjustSdk::Adid() {
  if (adid_) return *adid_;
  if (auto stored = engine::ReadFile(adidFile_)) {
    std::string text = *stored;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (IsAdid(text)) return *(adid_ = text);
  }
  std::random_device device;
  std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
  static const char* digits = "0123456789abcdef";
  std::string id;
  // The low four bits of each draw, 0 to 15, pick one hex digit.
  for (int i = 0; i < 32; ++i) id += digits[generator() & 15];
  std::string error;
  if (!engine::WriteFileAtomic(adidFile_, id + "\n", &error))
    engine::Debug::LogError("Adjust (local stand-in): the device id cannot be kept: " + error);
  // The id is kept in memory even when the write failed, so it stays the same for this run.
  return *(adid_ = id);
}

void LocalAdjustSdk::GetAdid(std::function<void(const std::optional<std::string>&)> onAdid) {
  // OnFrameBegin raises frame_ before comparing, so delays of 0 and 1 are both answered at the
  // next frame begin and a delay of 2 one frame later.
  adidRequests_.push_back({frame_ + settings_.deviceIdDelayFrames, std::move(onAdid)});
}

void LocalAdjustSdk::TrackEvent(const AdjustEvent& event) {
  OJson params = OJson::object();
  for (const auto& [name, value] : event.callbackParameters) params[name] = OrNull(value);
  events_.Append({{"token", OrNull(event.token)},
                  {"callback_params", std::move(params)},
                  {"revenue", OrNull(event.revenue)},
                  {"currency", OrNull(event.currency)}});
}

void LocalAdjustSdk::TrackAdRevenue(const AdjustAdRevenue& revenue) {
  adRevenue_.Append({{"source", revenue.source},
                     {"revenue", revenue.revenue},
                     {"currency", revenue.currency},
                     {"ad_network", OrNull(revenue.adNetwork)},
                     {"ad_unit", OrNull(revenue.adUnit)},
                     {"ad_placement", OrNull(revenue.adPlacement)}});
}

void LocalAdjustSdk::OnFrameBegin() {
  ++frame_;
  // Answers in request order; requests made by a callback wait for their own frame.
  std::vector<AdidRequest> due;
  // Due requests are moved out before any callback runs, because a callback may call GetAdid and
  // grow adidRequests_.
  std::erase_if(adidRequests_, [&](AdidRequest& r) {
    if (r.dueFrame > frame_) return false;
    due.push_back(std::move(r));
    return true;
  });
  for (AdidRequest& r : due)
    if (r.callback) r.callback(Adid());

  if (config_ && settings_.attribution && !attributionReported_ &&
      time_.unscaledTimeAsDouble() >= attributionDue_) {
    // Set before the call, so the report stays a single one whatever the callback does.
    attributionReported_ = true;
    if (config_->onAttributionChanged) config_->onAttributionChanged(*settings_.attribution);
  }
}

}  // namespace Orvane::HyperCasual
