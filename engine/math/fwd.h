// Names of the math module's types, for headers that only pass them around: glm types under engine
// names (math.h has their operations).
#pragma once

#include <glm/fwd.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;
struct Color;

}  // namespace engine
