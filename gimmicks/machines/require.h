// The start-up check of a reference field the machines need.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/transform.h"

namespace machines {

// Logs one error naming the object's path and the field when `isSet` is false; returns `isSet`.
inline bool Require(const engine::Component& owner, const char* type, const char* field, bool isSet) {
  if (!isSet)
    engine::Debug::LogError(std::string(type) + " '" + owner.transform().GetPath() + "': " + field +
                            " is not set; it does nothing");
  return isSet;
}

}  // namespace machines
