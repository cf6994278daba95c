#include "services/ad_service.h"

namespace Orvane::HyperCasual {

engine::Routine AdService::CoStart(SystemService&, Analytics* analytics, std::shared_ptr<AdKeys> adKeys) {
  analytics_ = analytics;
  adKeys_ = std::move(adKeys);
  ready_ = true;
  co_return;
}

}  // namespace Orvane::HyperCasual
