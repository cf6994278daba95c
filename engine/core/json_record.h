// The record-to-JSON form the services use for their saved records: a registered record's fields
// in declaration order, names as keys, compact. Reading leaves missing keys at their defaults,
// skips keys it does not know, and reports wrongly typed values instead of throwing.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/reflection.h"

namespace engine {

template <class T>
std::string ToJson(const T& record, bool prettyPrint = false) {
  WriteContext ctx;
  ctx.refOf = [](const Object*) { return Json(); };
  const Json j = Codec<T>::Write(record, ctx);
  return prettyPrint ? j.dump(4) : j.dump();
}

namespace detail {
// The parsed text, or false with `error` (if given) naming the problem and its line and column.
bool ParseRecordText(std::string_view text, Json& out, std::string* error);
}  // namespace detail

// On any problem the record is left as it was and `error` says what and where.
template <class T>
bool FromJson(std::string_view text, T& record, std::string* error = nullptr) {
  Json j;
  if (!detail::ParseRecordText(text, j, error)) return false;
  std::vector<std::string> errors;
  ReadContext ctx;
  ctx.file = "record";
  ctx.errors = &errors;
  ctx.unknownKeysAreErrors = false;
  T copy = record;
  if (!Codec<T>::Read(copy, j, ctx) || !errors.empty()) {
    if (error) *error = errors.empty() ? "not a record" : errors.front();
    return false;
  }
  record = std::move(copy);
  return true;
}

}  // namespace engine
