// Text form of numbers in the statistics library's tables and logs.
#pragma once

#include <string>

namespace Orvane::Statistics {

// Shortest text that reads back to the same double, in the framework's default decimal form:
// positional notation for decimal exponents -5 < e < 15 ("0.1", "100000000"), otherwise a mantissa
// with "E", a sign and at least two exponent digits ("1E-05", "1.5E+20"); "NaN", "Infinity",
// "-Infinity" for the special values.
std::string FormatNumber(double value);

}  // namespace Orvane::Statistics
