// AdjustWrapper: the adapter to the attribution SDK. Starts it with the build's app token, mirrors
// every analytics event and the user properties as generic events carrying the event name and the
// device id, reports ad and purchase revenue, and keeps the install attribution that the system
// service sends once per launch as "ov_attribution". A component on the boot component's object.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "services/ad_keys.h"
#include "services/analytics.h"
#include "services/sdk/adjust_sdk.h"

namespace Orvane::HyperCasual {

class AdjustWrapper : public engine::Component {
 public:
  struct AttributionInfo {
    std::optional<std::string> AdId, Network, AdGroup, Campaign, Creative, ClickLabel, TrackerName,
        TrackerToken, CostType;
    std::optional<double> CostAmount;
    std::optional<std::string> CostCurrency, FbInstallReferrer;

    // "[AttributeionInfo]\n" and one "\tField: value\n" line per field.
    std::string ToString() const;
  };

  // Settings.
  float engagementEventInterval = 30;

  static void Reflect(engine::TypeBuilder<AdjustWrapper>& t);

  void ManualStart();
  // Engagement timer; stepped by the boot component while it owns the adapter.
  void ManualUpdate();

  void SendEvent(const Analytics::Event& data);
  void SendUserProperty(const Analytics::UserProperty& data);
  void SendMaxRevenueEvent(double revenue, const std::optional<std::string>& networkName,
                           const std::optional<std::string>& adUnitId, const std::optional<std::string>& placement);
  void SendPurchaseEvent(double revenue, const std::string& currencyCode);
  void OnLevelStart();
  void OnLevelEnd(bool justLooped);
  // An event with only a token; nothing when the token is empty or absent.
  void SendEvent(const std::optional<std::string>& token);
  void OnMaxSdkInitialized() {}
  void CheckNewAttStatus() {}

  // The last attribution received, or null.
  const AttributionInfo* Attribution() const { return attribution_ ? &*attribution_ : nullptr; }
  const AdKeys* adKeys() const { return adKeys_.get(); }
  float engagementTime() const { return time_; }

  // The SDK's attribution callback.
  void OnAttributionChanged(const AdjustAttribution& attribution);

  // The name an event is mirrored under ("" for a custom event without a name).
  static std::string EventName(const Analytics::Event& data);
  // A float parameter's text: fixed-point with 18 decimals.
  static std::string FloatText(double value);

 private:
  IAdjustSdk* Sdk() const;

  std::optional<AttributionInfo> attribution_;
  std::shared_ptr<AdKeys> adKeys_;
  float time_ = 0;
};

}  // namespace Orvane::HyperCasual
