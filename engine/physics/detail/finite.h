// The check every physics setter makes before a value reaches Bullet: a non-finite number would
// poison the whole world, so it is refused with an error naming the setting and the object.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine::physics_detail {

inline bool Finite(float v, const char* what, const Component& c) {
  if (std::isfinite(v)) return true;
  Debug::LogError(std::string(what) + ": not a finite number on '" + c.transform().GetPath() + "'");
  return false;
}

inline bool Finite(const Vector3& v, const char* what, const Component& c) {
  if (Vec3::IsFinite(v)) return true;
  Debug::LogError(std::string(what) + ": not a finite vector on '" + c.transform().GetPath() + "'");
  return false;
}

}  // namespace engine::physics_detail
