// The shortest text that reads back as the same float ("0.5952381", "250"), as the debug texts
// and quality logs print single-precision values.
#pragma once

#include <charconv>
#include <string>

namespace Orvane::HyperCasual {

inline std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace Orvane::HyperCasual
