// What Instantiate carries while it copies an object tree: original instance id -> copy, so that
// references into the copied tree point at the copies.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/core/object.h"

namespace engine {

struct CopyContext {
  std::unordered_map<std::uint64_t, Object*> remap;  // original instance id -> copy
  Object* Map(Object* original) const {
    if (!original) return nullptr;
    auto it = remap.find(original->GetInstanceID());
    return it == remap.end() ? original : it->second;
  }
};

}  // namespace engine
