/*
 * Lays out a double as text in two stages: to_chars supplies the digits and exponent, then the
 * code places the point, zeros and sign itself. NaN, infinities and zeros return early, so the
 * layout code sees only finite non-zero values.
 */
#include "services/statistics/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Orvane::Statistics {

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0" : "0";

  // The shortest round-trip digits come from to_chars; only the layout is ours.
  char buffer[64];
  // The sign is dropped here and put back below; scientific form guarantees the 'e' searched for
  // next.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string scientific(buffer, result.ptr);
  const auto e = scientific.find('e');
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }

  std::string text = value < 0 ? "-" : "";
  if (exponent > -5 && exponent < 15) {
    if (exponent < 0) {
      // 0.05 arrives as "5e-02": one zero goes between the point and the digits.
      text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
      const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integerDigits) {
        text += digits + std::string(integerDigits - digits.size(), '0');
      } else {
        // 1234.5 has digits "12345" and exponent 3, so the point follows four digits.
        text += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
      }
    }
  } else {
    text += scientific.substr(0, e) + "E" + (exponent < 0 ? "-" : "+");
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) text += "0";
    text += std::to_string(magnitude);
  }
  return text;
}

}  // namespace Orvane::Statistics
