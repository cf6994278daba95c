// The record-to-JSON form the services use for their saved records: a registered record's fields
// in declaration order, names as keys, compact. Reading leaves missing keys at their defaults,
// skips keys it does not know, and reports wrongly typed values instead of throwing.
//
// The templates only pass the record's type on, so this header needs no JSON library.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace engine {

namespace detail {
bool IsRegisteredRecord(std::type_index type);
// `record` points at an object of the registered record type `type`.
std::string RecordToJson(std::type_index type, const void* record, bool prettyPrint);
bool RecordFromJson(std::type_index type, std::string_view text, void* record, std::string* error);
}  // namespace detail

template <class T>
std::string ToJson(const T& record, bool prettyPrint = false) {
  return detail::RecordToJson(typeid(T), &record, prettyPrint);
}

// On any problem the record is left as it was and `error` says what and where.
template <class T>
bool FromJson(std::string_view text, T& record, std::string* error = nullptr) {
  T copy = record;
  if (!detail::RecordFromJson(typeid(T), text, &copy, error)) return false;
  record = std::move(copy);
  return true;
}

}  // namespace engine
