/*
 * Turns registered records into JSON text and back: the type is looked up in the registry, and its
 * TypeInfo drives the shared record reader or writer. Reading gathers errors in a local list and
 * hands the caller the first one.
 */
#include "engine/core/json_record.h"

#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/serialize.h"

namespace engine::detail {

bool IsRegisteredRecord(std::type_index type) { return FindRecordType(type) != nullptr; }

std::string RecordToJson(std::type_index type, const void* record, bool prettyPrint) {
  WriteContext ctx;
  ctx.refOf = [](const Object*) { return Json(); };
  const TypeInfo* info = FindRecordType(type);
  // An unregistered type comes out as the text "null".
  const Json j = info ? WriteRecord(*info, record, ctx) : Json();
  return prettyPrint ? j.dump(4) : j.dump();
}

bool RecordFromJson(std::type_index type, std::string_view text, void* record, std::string* error) {
  auto j = ReadJson<Json>(text, error);
  if (!j) return false;
  std::vector<std::string> errors;
  ReadContext ctx;
  ctx.file = "record";
  ctx.errors = &errors;
  ctx.unknownKeysAreErrors = false;
  const TypeInfo* info = FindRecordType(type);
  if (!info) ctx.Error("record type is not registered");
  // FromJson passes a copy of the record, so whatever a failed read wrote there is dropped.
  if (!info || !ReadRecord(*info, record, *j, ctx) || !errors.empty()) {
    if (error) *error = errors.empty() ? "not a record" : errors.front();
    return false;
  }
  return true;
}

}  // namespace engine::detail
