// Finding UI objects on screen by name, for scripted taps.
#pragma once

#include <optional>
#include <string_view>

#include "engine/input/scripted_input.h"

namespace engine {

class Scene;

// The screen centre of the rect of the active object with that name (the scene's name lookup);
// none when there is no such object or it has no RectTransform.
std::optional<Vector2> LocateUiObject(Scene& scene, std::string_view name);
// A locator for ScriptedInput that uses LocateUiObject.
ScriptedInput::Locator UiObjectLocator(Scene& scene);

}  // namespace engine
