// The slice of the Adjust attribution SDK that the attribution adapter calls.
//
// The real SDK is outside the program; LocalAdjustSdk (local_adjust_sdk.h) stands in for it. Every
// callback arrives on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::HyperCasual {

// The attribution as the SDK reports it; any field may be absent.
struct AdjustAttribution {
  std::optional<std::string> network, adgroup, campaign, creative, clickLabel, trackerName,
      trackerToken, costType;
  std::optional<double> costAmount;
  std::optional<std::string> costCurrency, fbInstallReferrer;
};

struct AdjustConfig {
  std::optional<std::string> appToken;
  bool production = true;
  bool costDataInAttribution = false;
  std::function<void(const AdjustAttribution&)> onAttributionChanged;  // may be called many times
};

struct AdjustEvent {
  std::optional<std::string> token;
  std::vector<std::pair<std::string, std::optional<std::string>>> callbackParameters;
  std::optional<double> revenue;
  std::optional<std::string> currency;
};

struct AdjustAdRevenue {
  std::string source;  // "applovin_max_sdk"
  double revenue = 0;
  std::string currency;
  std::optional<std::string> adNetwork, adUnit, adPlacement;
};

class IAdjustSdk {
 public:
  virtual ~IAdjustSdk() = default;
  virtual void Start(AdjustConfig config) = 0;
  // The answer (the device's Adjust id, possibly absent) comes in a later frame.
  virtual void GetAdid(std::function<void(const std::optional<std::string>&)> onAdid) = 0;
  virtual void TrackEvent(const AdjustEvent& event) = 0;
  virtual void TrackAdRevenue(const AdjustAdRevenue& revenue) = 0;
};

}  // namespace Orvane::HyperCasual
