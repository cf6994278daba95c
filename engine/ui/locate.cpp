/*
 * Resolves an object name to the screen point at the middle of its rectangle.
 */
#include "engine/ui/locate.h"

#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"

namespace engine {

std::optional<Vector2> LocateUiObject(Scene& scene, std::string_view name) {
  GameObject* go = scene.Find(name);
  if (!go || !go->activeInHierarchy()) return std::nullopt;
  RectTransform* rt = go->GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  const auto corners = rt->GetWorldCorners();
  // Corners 0 and 2 are opposite, so their midpoint is the centre even under rotation.
  const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  return Vector2{centre.x, centre.y};
}

ScriptedInput::Locator UiObjectLocator(Scene& scene) {
  // Captures the scene by reference, so it must outlive the locator.
  return [&scene](std::string_view name) { return LocateUiObject(scene, name); };
}

}  // namespace engine
