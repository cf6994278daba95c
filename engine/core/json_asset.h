// JsonAsset: a loaded .json resource. It holds the document itself, so this header brings in the
// JSON library: .cpp files only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/serialize.h"

namespace engine {

// A JSON document; ToRecord fills a registered record with the same strictness as prefab fields.
class JsonAsset : public Asset {
 public:
  Json json;
  template <class T>
  bool ToRecord(T& record, std::vector<std::string>* errors = nullptr) const;
};

template <class T>
bool JsonAsset::ToRecord(T& record, std::vector<std::string>* errors) const {
  std::vector<std::string> local;
  ReadContext ctx;
  ctx.file = resourcePath().empty() ? "json" : resourcePath() + ".json";
  ctx.errors = errors ? errors : &local;
  ctx.errorCountAtStart = ctx.errors->size();
  T copy = record;
  if (!Codec<T>::Read(copy, json, ctx) || !ctx.ok()) return false;
  record = std::move(copy);
  return true;
}

}  // namespace engine
