// RectTransform: a rectangle laid out inside its parent's rectangle, beside the object's Transform.
//
// The rectangle is set by anchors (fractions of the parent rectangle), a pivot (fraction of its
// own rectangle), a size delta and the anchored position (the pivot's offset from the anchor
// reference point). Layout writes the Transform's local x and y (the pivot's place in the parent's
// space, whose origin is the parent's pivot); z, rotation and scale stay the Transform's own. A
// screen-space canvas lays out its own rectangle over the screen, so world space under a canvas
// is screen pixels.
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/rect.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  Vector2 anchoredPosition{0, 0};

  // The rectangle in local space: its origin is the pivot.
  Rect rect() const;
  // The parent's rectangle in the parent's local space (empty at the origin without one).
  Rect parentRect() const;
  // The nearest RectTransform above, or null.
  RectTransform* parentRectTransform() const;

  // Writes the Transform's local position from the layout (only when it changes).
  void ApplyLayout();
  // Lays out every RectTransform from the top down to this one, so world values are current.
  void ApplyLayoutUpward();

  // Bottom-left, top-left, top-right, bottom-right in world space (screen pixels under a
  // screen-space canvas). Lays out upward first.
  std::array<Vector3, 4> GetWorldCorners();
  // Screen-space bounds of the world corners.
  Rect screenRect();
  // A screen point mapped into the local rectangle's space (the inverse of the world transform).
  Vector2 ScreenToLocal(Vector2 screenPoint) const;

  // Shortcuts that set both anchors to the same point, or stretch over the parent.
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }

  static void Reflect(TypeBuilder<RectTransform>& t);
};

// The object's RectTransform, added when missing.
RectTransform& EnsureRectTransform(GameObject& object);

}  // namespace engine
