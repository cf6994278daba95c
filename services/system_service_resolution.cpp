#include "services/system_service.h"

namespace Orvane::HyperCasual {

float SystemService::UpdateResolution(float dpi, int, bool) { return dpi; }

void SystemService::TryChangeResolution(double) {}

}  // namespace Orvane::HyperCasual
