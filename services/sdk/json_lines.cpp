#include "services/sdk/json_lines.h"

#include <fstream>

#include "engine/core/debug.h"
#include "engine/core/serialize.h"

namespace Orvane::HyperCasual {

void JsonLinesFile::Append(const nlohmann::ordered_json& line) {
  // Invalid UTF-8 in a value is replaced, so every line stays readable JSON.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex_);
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  out << text;
  out.flush();
  if (!out && !failureReported_) {
    failureReported_ = true;
    engine::Debug::LogError("SDK record file cannot be written: " + file_.string());
  }
}

}  // namespace Orvane::HyperCasual
