/*
 * Feeds the attribution SDK along two paths. Plain token events, ad revenue and purchases are
 * tracked at once, while mirrored analytics events, user properties and attribution first ask the
 * SDK for the device id and finish inside that callback. ManualStart has to run first, because it
 * creates the keys that supply the event tokens and hands the SDK its configuration. The SDK
 * pointer is looked up for each operation, and when there is none the send methods do nothing.
 */
#include "services/adjust_wrapper.h"

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "services/number_text.h"
#include "services/sdk/sdk_services.h"

namespace Orvane::HyperCasual {

// An absent text prints as an empty value and an absent cost as 0, so the output does not tell a
// missing cost from a real zero.
std::string AdjustWrapper::AttributionInfo::ToString() const {
  auto line = [](const char* name, const std::optional<std::string>& v) {
    return std::string("\t") + name + ": " + v.value_or("") + "\n";
  };
  return "[AttributeionInfo]\n" + line("AdId", AdId) + line("Network", Network) + line("AdGroup", AdGroup) +
         line("Campaign", Campaign) + line("Creative", Creative) + line("ClickLabel", ClickLabel) +
         line("TrackerName", TrackerName) + line("TrackerToken", TrackerToken) + line("CostType", CostType) +
         "\tCostAmount: " + ShortestText(CostAmount.value_or(0)) + "\n" + line("CostCurrency", CostCurrency) +
         line("FbInstallReferrer", FbInstallReferrer);
}

// Null when the scene has no SdkServices or when that holds no adjust SDK; callers test for it
// before every use.
IAdjustSdk* AdjustWrapper::Sdk() const {
  const SdkServices* sdks = scene().GetService<SdkServices>();
  return sdks ? sdks->adjust : nullptr;
}

void AdjustWrapper::ManualStart() {
  // Created before the SDK check, so adKeys() is filled after this call even when there is no SDK
  // to start.
  adKeys_ = AdKeys::Instantiate();
  if (IAdjustSdk* sdk = Sdk()) {
    AdjustConfig config;
    config.appToken = adKeys_->AdjustAppToken();
    config.production = true;
    config.costDataInAttribution = true;
    // The SDK keeps this callback, which may outlive the component, so it holds a Ref and checks
    // it on each call instead of capturing this.
    config.onAttributionChanged = [self = engine::Ref<AdjustWrapper>(this)](const AdjustAttribution& a) {
      if (AdjustWrapper* w = self.get()) w->OnAttributionChanged(a);
    };
    sdk->Start(std::move(config));
  }
  // Comes after Start so that the session event reaches an SDK that already has its app token.
  SendEvent(adKeys_->AdjustSessionStartEventToken());
}

void AdjustWrapper::ManualUpdate() {
  time_ += time().deltaTime();
  if (time_ >= engagementEventInterval) {
    if (adKeys_) SendEvent(adKeys_->AdjustEngagementEventToken());
    // Subtracting keeps the overshoot, so the average rate does not drift: with an interval of 30,
    // a time of 30.01 sends one event and leaves 0.01. At most one event goes out per step.
    time_ -= engagementEventInterval;
  }
}

std::string AdjustWrapper::EventName(const Analytics::Event& data) {
  switch (data.Type) {
    case Analytics::EventType::AppOpen: return "app_open";
    case Analytics::EventType::LevelStart: return "level_start";
    case Analytics::EventType::LevelEnd: return "level_end";
    case Analytics::EventType::Custom: return data.CustomName.value_or("");
  }
  // Reached only if Type holds a value outside the enumerators.
  return "";
}

std::string AdjustWrapper::FloatText(double value) {
  return FixedText(value, 18);
}

void AdjustWrapper::SendEvent(const Analytics::Event& data) {
  IAdjustSdk* sdk = Sdk();
  if (!sdk) return;
  // Name, parameters and token are copied into the callback because it may run after the caller's
  // event is gone; Analytics::TrySend passes a local that dies with its loop pass.
  sdk->GetAdid([sdk, name = EventName(data), params = data.Parameters,
                token = adKeys_ ? adKeys_->AdjustGenericEventToken() : std::nullopt](const std::optional<std::string>& adid) {
    AdjustEvent event;
    event.token = token;
    event.callbackParameters.emplace_back("event_name", name);
    event.callbackParameters.emplace_back("adid", adid);
    for (const Analytics::Param& p : params) {
      std::string key;
      switch (p.Type) {
        case Analytics::ParamType::LevelName: key = "level_name"; break;
        case Analytics::ParamType::Index: key = "index"; break;
        case Analytics::ParamType::Custom: key = p.CustomName; break;
      }
      // A custom parameter without a name has no key to be sent under, so it alone is dropped and
      // the rest of the event still goes out.
      if (key.empty()) continue;
      std::string value;
      switch (p.ValueType) {
        case Analytics::ValueType::String: value = p.StringValue; break;
        case Analytics::ValueType::Float: value = FloatText(p.FloatValue); break;
        case Analytics::ValueType::Int: value = std::to_string(p.IntValue); break;
      }
      event.callbackParameters.emplace_back(std::move(key), std::move(value));
    }
    sdk->TrackEvent(event);
  });
}

void AdjustWrapper::SendUserProperty(const Analytics::UserProperty& data) {
  IAdjustSdk* sdk = Sdk();
  if (!sdk) return;
  sdk->GetAdid([sdk, pairs = data.Pairs,
                token = adKeys_ ? adKeys_->AdjustGenericEventToken() : std::nullopt](const std::optional<std::string>& adid) {
    AdjustEvent event;
    event.token = token;
    event.callbackParameters.emplace_back("event_name", "user_properties");
    event.callbackParameters.emplace_back("adid", adid);
    // The pairs follow the two fixed entries in their stored order, so event_name and adid come
    // first here as in the mirrored events.
    for (const auto& [key, value] : pairs) event.callbackParameters.emplace_back(key, value);
    sdk->TrackEvent(event);
  });
}

void AdjustWrapper::SendMaxRevenueEvent(double revenue, const std::optional<std::string>& networkName,
                                        const std::optional<std::string>& adUnitId,
                                        const std::optional<std::string>& placement) {
  IAdjustSdk* sdk = Sdk();
  if (!sdk) return;
  AdjustAdRevenue report;
  report.source = "applovin_max_sdk";
  report.revenue = revenue;
  // No conversion takes place, so callers must pass the revenue in US dollars.
  report.currency = "USD";
  report.adNetwork = networkName;
  report.adUnit = adUnitId;
  report.adPlacement = placement;
  sdk->TrackAdRevenue(report);
}

void AdjustWrapper::SendPurchaseEvent(double revenue, const std::string& currencyCode) {
  IAdjustSdk* sdk = Sdk();
  if (!sdk) return;
  AdjustEvent event;
  event.token = adKeys_ ? adKeys_->AdjustPurchaseEventToken() : std::nullopt;
  event.revenue = revenue;
  event.currency = currencyCode;
  sdk->TrackEvent(event);
}

void AdjustWrapper::OnLevelStart() {
  if (adKeys_) SendEvent(adKeys_->AdjustLevelStartEventToken());
}

void AdjustWrapper::OnLevelEnd(bool justLooped) {
  // There are no keys until ManualStart has run; level ends before that are not reported.
  if (!adKeys_) return;
  SendEvent(adKeys_->AdjustLevelEndEventToken());
  if (justLooped) SendEvent(adKeys_->AdjustLevelLoopEventToken());
}

void AdjustWrapper::SendEvent(const std::optional<std::string>& token) {
  // Lets callers pass an unconfigured token straight through: that event is simply not sent.
  if (!token || token->empty()) return;
  if (IAdjustSdk* sdk = Sdk()) {
    AdjustEvent event;
    event.token = token;
    sdk->TrackEvent(event);
  }
}

void AdjustWrapper::OnAttributionChanged(const AdjustAttribution& attribution) {
  IAdjustSdk* sdk = Sdk();
  if (!sdk) return;
  // The attribution is captured by value and stored only once the device id arrives, so
  // Attribution() stays null until then. A later change replaces the whole record.
  sdk->GetAdid([self = engine::Ref<AdjustWrapper>(this), attribution](const std::optional<std::string>& adid) {
    AdjustWrapper* w = self.get();
    if (!w) return;
    AttributionInfo info;
    info.AdId = adid;
    info.Network = attribution.network;
    info.AdGroup = attribution.adgroup;
    info.Campaign = attribution.campaign;
    info.Creative = attribution.creative;
    info.ClickLabel = attribution.clickLabel;
    info.TrackerName = attribution.trackerName;
    info.TrackerToken = attribution.trackerToken;
    info.CostType = attribution.costType;
    info.CostAmount = attribution.costAmount;
    info.CostCurrency = attribution.costCurrency;
    info.FbInstallReferrer = attribution.fbInstallReferrer;
    w->attribution_ = std::move(info);
    engine::Debug::Log(w->attribution_->ToString());
  });
}

void AdjustWrapper::Reflect(engine::TypeBuilder<AdjustWrapper>& t) {
  t.Field("engagementEventInterval", &AdjustWrapper::engagementEventInterval);
}

}  // namespace Orvane::HyperCasual
