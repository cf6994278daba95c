#include "engine/core/json_record.h"

#include "engine/core/json_read.h"

namespace engine::detail {

bool ParseRecordText(std::string_view text, Json& out, std::string* error) {
  auto parsed = ReadJson<Json>(text, error);
  if (!parsed) return false;
  out = std::move(*parsed);
  return true;
}

}  // namespace engine::detail
