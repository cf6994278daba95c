// How an uncaught exception becomes the analytics event "ov_exception".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/analytics.h"

namespace Orvane::HyperCasual {

// At most 8 non-empty pieces split at line feeds; when there are more lines, the eighth piece is
// the whole rest of the trace (from its next non-empty line), line feeds included.
std::vector<std::string> SplitStackTrace(std::string_view stackTrace);

// `message` then "trace1".."traceN", each a string parameter (so cut to 99 units).
std::vector<Analytics::Param> ExceptionParameters(std::string_view message, std::string_view stackTrace);

// "Send Error to Firebase: {message}\n" and one "\t{name}: {value}\n" line per trace parameter.
std::string ExceptionLogText(const std::vector<Analytics::Param>& parameters);

}  // namespace Orvane::HyperCasual
