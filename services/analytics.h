// Analytics: the single funnel for analytics events. Producers add events with typed parameters;
// they are queued and, once the Firebase adapter has finished initialising, each is sent to
// Firebase (when it is ready) and mirrored to the attribution adapter. One set of user properties
// is sent once per launch the same way. Main thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace Orvane::HyperCasual {

class AdjustWrapper;
class IFirebaseWrapper;

// The in-app purchase item of the framework's store facility (not used by this game).
namespace Store {
struct Item {
  std::string id;
  bool consumable = false;
  std::string title;
  std::string priceString;
  double localizedPrice = 0;
  std::string currencyCode;
};
}  // namespace Store

class Analytics {
 public:
  enum class EventType { AppOpen = 0, LevelStart = 1, LevelEnd = 2, Custom = 3 };
  enum class ParamType { LevelName = 0, Index = 1, Custom = 2 };
  enum class ValueType { Int = 0, Float = 1, String = 2 };

  // Longest string value, in UTF-16 units.
  static constexpr std::size_t kMaxStringUnits = 99;

  struct Param {
    Analytics::ParamType Type = Analytics::ParamType::Custom;
    Analytics::ValueType ValueType = Analytics::ValueType::Int;
    std::string CustomName;
    std::int64_t IntValue = 0;
    double FloatValue = 0;
    std::string StringValue;  // at most kMaxStringUnits UTF-16 units

    template <std::integral I>
      requires(!std::same_as<I, bool>)
    Param(ParamType type, I value) : Type(type), ValueType(Analytics::ValueType::Int), IntValue(value) {}
    template <std::floating_point F>
    Param(ParamType type, F value) : Type(type), ValueType(Analytics::ValueType::Float), FloatValue(value) {}
    // A null text is stored as "".
    Param(ParamType type, const char* value) : Param(type, Text(value)) {}
    Param(ParamType type, std::string_view value)
        : Type(type), ValueType(Analytics::ValueType::String), StringValue(CutToUnits(value, kMaxStringUnits)) {}

    template <std::integral I>
      requires(!std::same_as<I, bool>)
    Param(std::string customName, I value) : Param(ParamType::Custom, value) {
      CustomName = std::move(customName);
    }
    template <std::floating_point F>
    Param(std::string customName, F value) : Param(ParamType::Custom, value) {
      CustomName = std::move(customName);
    }
    Param(std::string customName, const char* value) : Param(ParamType::Custom, value) {
      CustomName = std::move(customName);
    }
    Param(std::string customName, std::string_view value) : Param(ParamType::Custom, value) {
      CustomName = std::move(customName);
    }
    Param(std::string customName, const std::string& value) : Param(std::move(customName), std::string_view(value)) {}
    Param(std::string customName, const std::optional<std::string>& value)
        : Param(std::move(customName), value ? std::string_view(*value) : std::string_view()) {}

   private:
    static std::string_view Text(const char* s) { return s ? std::string_view(s) : std::string_view(); }
  };

  struct Event {
    EventType Type = EventType::Custom;
    std::optional<std::string> CustomName;  // kept only for Custom events
    std::vector<Param> Parameters;
  };

  struct UserProperty {
    std::vector<std::pair<std::string, std::string>> Pairs;
  };

  // The first `maxUnits` UTF-16 units of UTF-8 `text`. A character that would be split (a
  // surrogate pair at the cut) is left out whole, so the result stays valid text.
  static std::string CutToUnits(std::string_view text, std::size_t maxUnits);

  explicit Analytics(engine::Ref<AdjustWrapper> adjust);

  // Until it is set (and has finished initialising), everything stays queued.
  void SetFirebase(std::shared_ptr<IFirebaseWrapper> firebase);
  IFirebaseWrapper* firebase() const { return firebase_.get(); }

  // Queues "ov_first_open" when `firstOpen`, then "ov_session_start"; both carry `version`.
  void Initialize(bool firstOpen);

  void AddEvent(EventType eventType, std::optional<std::string> customEventName, std::vector<Param> parameters);
  void AddEvent(EventType eventType, std::vector<Param> parameters = {});
  void AddEvent(std::string customEventName, std::vector<Param> parameters = {});
  void AddErrorEvent(std::string_view message);
  void AddRevenueEvent(std::string_view userPlacement, double revenue, const std::optional<std::string>& networkName,
                       const std::optional<std::string>& adUnitId, const std::optional<std::string>& maxPlacement);
  void AddPurchaseEvent(const Store::Item& item);
  // The last set stored before the first flush is the one sent.
  void SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs);

  void ManualUpdate() { TrySend(); }
  // Sends the user properties (once) and every queued event in order, unless Firebase is absent
  // or still initialising.
  void TrySend();

  std::size_t queuedCount() const { return eventQueue_.size(); }
  const std::deque<Event>& queue() const { return eventQueue_; }
  bool userPropertySent() const { return userPropertySent_; }
  const std::optional<UserProperty>& userProperty() const { return userProperty_; }

  // The application's version text.
  static std::string ApplicationVersion();

 private:
  void Send(const Event& event);

  std::deque<Event> eventQueue_;
  std::optional<UserProperty> userProperty_;
  bool userPropertySent_ = false;
  engine::Ref<AdjustWrapper> adjust_;
  std::shared_ptr<IFirebaseWrapper> firebase_;
};

// The Firebase adapter as Analytics sees it.
class IFirebaseWrapper {
 public:
  virtual ~IFirebaseWrapper() = default;
  virtual bool Initializing() const = 0;
  virtual bool Ready() const = 0;
  virtual void SendEvent(const Analytics::Event& data) = 0;
  virtual void SendUserProperty(const Analytics::UserProperty& data) = 0;
};

}  // namespace Orvane::HyperCasual
