// Local stand-in of the Adjust SDK: nothing leaves the machine. Tracked events (token, callback
// parameters, revenue, currency) are appended to <sdk folder>/adjust_events.jsonl and ad revenue
// to adjust_ad_revenue.jsonl. The device id is a stable random id kept in
// <sdk folder>/adjust_adid.txt, answered a configured number of frames after each request; the
// configured attribution (if any) is reported once, a configured game-clock delay after start.
// Callbacks run on the main thread, at frame begin.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/core/time.h"
#include "services/sdk/adjust_sdk.h"
#include "services/sdk/json_lines.h"
#include "services/sdk/sdk_settings.h"

namespace Orvane::HyperCasual {

class LocalAdjustSdk final : public engine::SceneSystem, public IAdjustSdk {
 public:
  LocalAdjustSdk(const std::filesystem::path& sdkFolder, AttributionSdkSettings settings, engine::Time& time);

  void Start(AdjustConfig config) override;
  void GetAdid(std::function<void(const std::optional<std::string>&)> onAdid) override;
  void TrackEvent(const AdjustEvent& event) override;
  void TrackAdRevenue(const AdjustAdRevenue& revenue) override;

  void OnFrameBegin() override;

  // The device id, made and stored on first use.
  const std::string& Adid();

 private:
  struct AdidRequest {
    long long dueFrame;
    std::function<void(const std::optional<std::string>&)> callback;
  };

  AttributionSdkSettings settings_;
  engine::Time& time_;
  std::filesystem::path adidFile_;
  JsonLinesFile events_, adRevenue_;
  std::optional<std::string> adid_;
  std::optional<AdjustConfig> config_;
  double attributionDue_ = 0;
  bool attributionReported_ = false;
  long long frame_ = 0;
  std::vector<AdidRequest> adidRequests_;
};

}  // namespace Orvane::HyperCasual
