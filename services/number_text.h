// Number texts of the services' log lines and reports, independent of the process locale.
#pragma once

#include <string>

namespace Orvane::HyperCasual {

// Fixed-point with `decimals` digits after the point ("16.67"); "NaN", "Infinity", "-Infinity".
std::string FixedText(double value, int decimals);
// The shortest text that reads back as the same double ("0.5", "250", "1e+20").
std::string ShortestText(double value);

}  // namespace Orvane::HyperCasual
