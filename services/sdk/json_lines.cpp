#include "services/sdk/json_lines.h"

#include "engine/core/debug.h"
#include "engine/core/serialize.h"

namespace Orvane::HyperCasual {

void JsonLinesFile::Append(const nlohmann::ordered_json& line) {
  // Invalid UTF-8 in a value is replaced, so every line stays readable JSON.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard lock(mutex_);
  std::string error;
  const bool written = (out_.isOpen() || out_.Open(file_, &error)) && out_.Append(text, &error);
  if (written) {
    failureReported_ = false;
  } else if (!failureReported_) {
    failureReported_ = true;
    engine::Debug::LogError("SDK record file cannot be written: " + error);
  }
}

}  // namespace Orvane::HyperCasual
