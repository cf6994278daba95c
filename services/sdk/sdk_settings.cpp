/*
 * Turns JSON text into an SdkSettings record, refusing wrongly typed values, out-of-range numbers
 * and unknown keys. ParseSdkSettings hands the root object to a SectionReader, and nested objects
 * get readers of their own that share one error string with their parent. Once that string is
 * filled, later reads find nothing, so parsing runs on to the end without a check after each call.
 * Values go into a copy of the caller's record, which replaces it after the whole document has
 * passed. LoadSdkSettings does the same for a file's content.
 */
#include "services/sdk/sdk_settings.h"

#include <cmath>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/json_read.h"
#include "engine/core/serialize.h"

namespace Orvane::HyperCasual {

namespace {

using Json = nlohmann::json;

// Reads one JSON object's keys into fields; the first problem wins and names the dotted key.
class SectionReader {
 public:
  SectionReader(const Json& object, std::string prefix, std::string& error)
      : object_(object), prefix_(std::move(prefix)), error_(error) {}

  void Number(const char* key, double& out, double min) {
    const Json* v = Take(key);
    if (!v) return;
    // The type test comes first because get<double>() throws on a value that is not a number.
    if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(key, "must be a number");
    if (v->get<double>() < min) return Fail(key, "must be at least " + Text(min));
    out = v->get<double>();
  }
  void Integer(const char* key, int& out, int min) {
    const Json* v = Take(key);
    if (!v) return;
    // A value written as 2.0 is stored as a floating-point number, so it is refused here even
    // though it is whole.
    if (!v->is_number_integer()) return Fail(key, "must be a whole number");
    const long long n = v->get<long long>();
    // The range is checked in long long, before the cast to int can lose anything: 1000000 passes,
    // 1000001 is refused.
    if (n < min || n > 1000000) return Fail(key, "must be between " + std::to_string(min) + " and 1000000");
    out = static_cast<int>(n);
  }
  void Rate(const char* key, double& out) {
    const Json* v = Take(key);
    if (!v) return;
    if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(key, "must be a number");
    if (v->get<double>() < 0 || v->get<double>() > 1) return Fail(key, "must be between 0 and 1");
    out = v->get<double>();
  }
  void Bool(const char* key, bool& out) {
    const Json* v = Take(key);
    if (!v) return;
    if (!v->is_boolean()) return Fail(key, "must be true or false");
    out = v->get<bool>();
  }
  void String(const char* key, std::string& out) {
    // The local optional tells an absent key from an empty string, so `out` keeps its value when
    // the key is missing or has the wrong type.
    std::optional<std::string> value;
    String(key, value);
    if (value) out = *value;
  }
  void String(const char* key, std::optional<std::string>& out) {
    const Json* v = Take(key);
    if (!v) return;
    if (!v->is_string()) return Fail(key, "must be a string");
    out = v->get<std::string>();
  }
  // Unlike Number, this takes no lower bound, so a negative value is accepted.
  void OptionalNumber(const char* key, std::optional<double>& out) {
    const Json* v = Take(key);
    if (!v) return;
    if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(key, "must be a number");
    out = v->get<double>();
  }
  void Status(const char* key, FirebaseDependencyStatus& out) {
    const Json* v = Take(key);
    if (!v) return;
    // The string test must stay on the left: get<std::string>() throws on another type. A failed
    // parse leaves `out` unchanged.
    if (!v->is_string() || !ParseFirebaseDependencyStatus(v->get<std::string>(), out))
      return Fail(key, "must be one of Available, UnavailableDisabled, UnavailableInvalid, "
                       "UnavailableMissing, UnavailablePermission, UnavailableUpdating, "
                       "UnavailableUpdaterequired, UnavailableOther");
  }
  // A nested object read by `read`.
  void Section(const char* key, const std::function<void(SectionReader&)>& read) {
    const Json* v = Take(key);
    if (!v) return;
    if (!v->is_object()) return Fail(key, "must be an object");
    // The prefix grows with the nesting: a bad "network" in the inner attribution object is
    // reported as "attribution.attribution.network".
    SectionReader inner(*v, prefix_ + key + ".", error_);
    read(inner);
    // Runs after `read`, because only then does taken_ hold all the keys the section knows.
    inner.Finish();
  }
  // Reports the first key that no reader took.
  void Finish() {
    if (!error_.empty()) return;
    // The JSON object iterates in key order, so of two unknown keys the alphabetically first is
    // the one reported.
    for (auto it = object_.begin(); it != object_.end(); ++it)
      if (!taken_.count(it.key())) return Fail(it.key().c_str(), "is not a known setting");
  }

 private:
  const Json* Take(const char* key) {
    // The key is recorded even when the object lacks it; taken_ is thus the set of known keys,
    // which Finish compares with the keys present.
    taken_.insert(key);
    if (!error_.empty()) return nullptr;
    auto it = object_.find(key);
    // An explicit JSON null is still a present key, so it reaches the caller's type check and
    // fails there instead of counting as absent.
    return it == object_.end() ? nullptr : &*it;
  }
  void Fail(const char* key, const std::string& problem) {
    if (error_.empty()) error_ = "\"" + prefix_ + key + "\" " + problem;
  }
  static std::string Text(double d) {
    std::string s = std::to_string(d);
    // std::to_string gives six decimals: 1 becomes "1.000000", then "1.", then "1", while 0.5 ends
    // as "0.5". The decimal point stops the trimming, so 10 does not shrink to "1".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  // Held by reference, as is error_: the parsed document and the error string must outlive the
  // reader.
  const Json& object_;
  std::string prefix_;
  std::string& error_;
  std::set<std::string> taken_;
};

void ReadAttribution(SectionReader& r, AdjustAttribution& a) {
  r.String("network", a.network);
  r.String("adgroup", a.adgroup);
  r.String("campaign", a.campaign);
  r.String("creative", a.creative);
  r.String("clickLabel", a.clickLabel);
  r.String("trackerName", a.trackerName);
  r.String("trackerToken", a.trackerToken);
  r.String("costType", a.costType);
  r.OptionalNumber("costAmount", a.costAmount);
  r.String("costCurrency", a.costCurrency);
  r.String("fbInstallReferrer", a.fbInstallReferrer);
}

}  // namespace

std::string_view ToString(FirebaseDependencyStatus status) {
  switch (status) {
    case FirebaseDependencyStatus::Available: return "Available";
    case FirebaseDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case FirebaseDependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case FirebaseDependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case FirebaseDependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case FirebaseDependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case FirebaseDependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case FirebaseDependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, for example one cast from an int.
  return "UnavailableOther";
}

// Tries each value from 0 up to UnavailableOther through ToString, so the two directions share one
// table of names. This relies on the enumerators being contiguous from 0 with UnavailableOther
// last. The match is exact, including case.
bool ParseFirebaseDependencyStatus(std::string_view name, FirebaseDependencyStatus& out) {
  for (int i = 0; i <= static_cast<int>(FirebaseDependencyStatus::UnavailableOther); ++i) {
    const auto s = static_cast<FirebaseDependencyStatus>(i);
    if (ToString(s) == name) {
      out = s;
      return true;
    }
  }
  return false;
}

std::string ParseSdkSettings(std::string_view text, std::string_view source, SdkSettings& out) {
  std::string parseError;
  const std::optional<Json> parsed = engine::ReadJson<Json>(text, &parseError);
  if (!parsed) return std::string(source) + ": " + parseError;
  const Json& root = *parsed;
  if (!root.is_object()) return std::string(source) + ": the settings must be a JSON object";

  // Starting from the caller's values means that a key missing from the text keeps what `out`
  // held, which is the default only if the caller passed a fresh record.
  SdkSettings settings = out;
  std::string error;
  SectionReader top(root, "", error);
  top.Section("analytics", [&](SectionReader& r) {
    r.Number("dependencyCheckDelaySeconds", settings.analytics.dependencyCheckDelaySeconds, 0);
    r.Status("dependencyStatus", settings.analytics.dependencyStatus);
  });
  top.Section("attribution", [&](SectionReader& r) {
    r.Integer("deviceIdDelayFrames", settings.attribution.deviceIdDelayFrames, 1);
    r.Number("attributionDelaySeconds", settings.attribution.attributionDelaySeconds, 0);
    r.Section("attribution", [&](SectionReader& a) {
      // Created before any key is read, so an empty object {} still yields an attribution to
      // report. It also discards one already in `out` instead of merging with it.
      settings.attribution.attribution.emplace();
      ReadAttribution(a, *settings.attribution.attribution);
    });
  });
  top.Section("mediation", [&](SectionReader& r) {
    MediationSdkSettings& m = settings.mediation;
    r.Number("initDelaySeconds", m.initDelaySeconds, 0);
    r.String("countryCode", m.countryCode);
    r.Rate("fillRate", m.fillRate);
    r.Rate("rewardedFillRate", m.rewardedFillRate);
    r.Number("loadSeconds", m.loadSeconds, 0);
    r.Number("interstitialSeconds", m.interstitialSeconds, 0);
    r.Number("rewardedSeconds", m.rewardedSeconds, 0);
    r.Rate("displayFailRate", m.displayFailRate);
    r.Rate("stuckRate", m.stuckRate);
    r.Bool("grantReward", m.grantReward);
    r.Rate("clickRate", m.clickRate);
    r.Number("interstitialRevenue", m.interstitialRevenue, 0);
    r.Number("rewardedRevenue", m.rewardedRevenue, 0);
    r.Number("bannerRevenue", m.bannerRevenue, 0);
    r.Number("bannerRefreshSeconds", m.bannerRefreshSeconds, 1);
    r.String("networkName", m.networkName);
    r.Integer("seed", m.seed, 0);
  });
  top.Section("storeReview", [&](SectionReader& r) {
    r.Number("delaySeconds", settings.storeReview.delaySeconds, 0);
    r.Integer("requestErrorCode", settings.storeReview.requestErrorCode, 0);
    r.Integer("launchErrorCode", settings.storeReview.launchErrorCode, 0);
  });
  // At this level the unknown keys are misspelt section names.
  top.Finish();
  if (!error.empty()) return std::string(source) + ": " + error;
  out = std::move(settings);
  return {};
}

std::string LoadSdkSettings(const std::filesystem::path& file, SdkSettings& out) {
  std::string readError;
  const auto text = engine::ReadFile(file, &readError);
  if (!text) return "cannot read the SDK settings file " + file.string() + ": " + readError;
  return ParseSdkSettings(*text, file.string(), out);
}

}  // namespace Orvane::HyperCasual
