/*
 * Supplies the default advertisement flow, a single static adapter that forwards to the running
 * game's system service, and lets an installed flow take its place. The service is looked up on
 * each call, so the adapter works before Main exists and follows a later instance.
 */
#include "game/windows/rewarded_ads.h"

#include "game/main/main.h"
#include "services/system_service.h"

namespace {

class SystemServiceAds final : public RewardedAds {
 public:
  bool Ready() const override {
    auto* s = service();
    return s && s->RewardedReady();
  }
  bool Playing() const override {
    auto* s = service();
    return s && s->AdPlaying();
  }
  engine::Routine CoShow() override {
    // Without a service the routine ends at once, having shown nothing.
    if (auto* s = service()) co_yield s->CoShowRewarded();
  }
  void Load() override {
    if (auto* s = service()) s->LoadRewarded();
  }
  bool LastReceived() const override {
    auto* s = service();
    return s && s->LastRewardedReceived();
  }

 private:
  static Orvane::HyperCasual::SystemService* service() {
    return Main::instance ? Main::instance->systemService.get() : nullptr;
  }
};

SystemServiceAds gSystemServiceAds;
RewardedAds* gInstalled = nullptr;

}  // namespace

RewardedAds& RewardedAds::Current() { return gInstalled ? *gInstalled : gSystemServiceAds; }

void RewardedAds::Install(RewardedAds* ads) { gInstalled = ads; }
