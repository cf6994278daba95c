/*
 * Formats doubles with std::to_chars, after handling NaN and the infinities separately so that
 * their spelling is fixed.
 */
#include "services/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Orvane::HyperCasual {

namespace {

const char* NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return nullptr;
}

}  // namespace

std::string FixedText(double value, int decimals) {
  if (const char* s = NonFinite(value)) return s;
  // The largest double has 309 integer digits; with sign and point, 201 decimals still fit.
  char buffer[512];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // to_chars writes no terminator, so the end pointer sets the length.
  return std::string(buffer, r.ptr);
}

std::string ShortestText(double value) {
  if (const char* s = NonFinite(value)) return s;
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

}  // namespace Orvane::HyperCasual
