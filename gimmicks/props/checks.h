// The start-up checks the prop kit's components share.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection_types.h"

namespace vesolo_mi {

// Adds "is not set" for an empty object reference.
inline void RequireObject(const engine::Ref<engine::GameObject>& ref, std::string field,
                          std::vector<engine::FieldProblem>& out) {
  if (!ref) out.push_back({std::move(field), "is not set"});
}

// Adds "entry N is not set" for each empty entry of a list of object references.
inline void RequireEntries(const std::vector<engine::Ref<engine::GameObject>>& refs, const std::string& field,
                           std::vector<engine::FieldProblem>& out) {
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (!refs[i]) out.push_back({field, "entry " + std::to_string(i) + " is not set"});
}

}  // namespace vesolo_mi
