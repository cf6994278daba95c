// Registers the tween module's enums for content (loop, update, rotate and path types).
#pragma once

namespace engine {

void RegisterTweenTypes();

}  // namespace engine
