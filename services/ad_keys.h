// AdKeys: the build's ad-mediation and attribution keys. The base class answers every key as
// absent (which switches ads and attribution off); the game supplies a derived class and registers
// it, and Instantiate() creates the first registered one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Orvane::HyperCasual {

class AdKeys {
 public:
  using Key = std::optional<std::string>;
  virtual ~AdKeys() = default;

  virtual Key MaxSdkKey() const { return std::nullopt; }
  virtual Key MaxInterstitialAdUnitId() const { return std::nullopt; }
  virtual Key MaxRewardedAdUnitId() const { return std::nullopt; }
  virtual Key MaxBannerAdUnitId() const { return std::nullopt; }
  virtual Key AdjustAppToken() const { return std::nullopt; }
  virtual Key AdjustEngagementEventToken() const { return std::nullopt; }
  virtual Key AdjustGenericEventToken() const { return std::nullopt; }
  virtual Key AdjustLevelEndEventToken() const { return std::nullopt; }
  virtual Key AdjustLevelLoopEventToken() const { return std::nullopt; }
  virtual Key AdjustLevelStartEventToken() const { return std::nullopt; }
  virtual Key AdjustPurchaseEventToken() const { return std::nullopt; }
  virtual Key AdjustSessionStartEventToken() const { return std::nullopt; }

  using Factory = std::function<std::unique_ptr<AdKeys>()>;

  // Registers a derived class; it stays registered while the returned registration lives.
  class Registration {
   public:
    Registration() = default;
    explicit Registration(int id) : id_(id) {}
    Registration(Registration&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    Registration& operator=(Registration&& other) noexcept;
    ~Registration() { Reset(); }

   private:
    void Reset();
    int id_ = 0;
  };
  [[nodiscard]] static Registration RegisterDerived(Factory factory);

  // The first registered derived class; without one, logs an error and returns the base class.
  static std::shared_ptr<AdKeys> Instantiate();
};

}  // namespace Orvane::HyperCasual
