/*
 * Computes a rectangle's size from its parent and anchors, and writes the matching local position
 * into the Transform. Sizes are worked out on demand by rect(), recursing through direct parents,
 * while positions are stored and go stale until ApplyLayout() runs. A root canvas takes its size
 * from the screen instead. GetWorldCorners() refreshes the whole chain before measuring.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

// The root canvas on this object, if it is one: it lays the rectangle out over the screen.
Canvas* RootCanvasOn(const GameObject& go) {
  Canvas* c = go.GetComponent<Canvas>();
  return c && c->enabled() && c->isRootCanvas() ? c : nullptr;
}

}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* rt = t->gameObject().GetComponent<RectTransform>()) return rt;
  return nullptr;
}

// Looks at the direct parent only, unlike parentRectTransform(), which skips over plain ancestors.
// Without one the result is empty, leaving sizeDelta as the whole size.
Rect RectTransform::parentRect() const {
  const Transform* parent = transform().parent();
  RectTransform* prt = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
  return prt ? prt->rect() : Rect{};
}

Rect RectTransform::rect() const {
  Vector2 size;
  if (Canvas* c = RootCanvasOn(gameObject())) {
    size = c->screenSize() / c->scaleFactor();
  } else {
    const Rect p = parentRect();
    // In an 800x600 parent, anchors (0, 0.5) to (1, 0.5) with sizeDelta (-20, 50) give 780x50; a
    // centred pivot then puts the minimum corner at (-390, -25).
    size = (anchorMax - anchorMin) * p.size() + sizeDelta;
  }
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::ApplyLayout() {
  if (Canvas* c = RootCanvasOn(gameObject())) {
    c->ApplyScreenLayout();
    return;
  }
  const Transform* parent = transform().parent();
  if (!parent || !parent->gameObject().GetComponent<RectTransform>()) return;  // placed by its Transform
  const Rect p = parentRect();
  const Vector2 anchorLo = p.min() + anchorMin * p.size();
  const Vector2 anchorHi = p.min() + anchorMax * p.size();
  // The anchor reference point is the anchor box sampled at the pivot.
  const Vector2 reference = anchorLo + (anchorHi - anchorLo) * pivot;
  // With a centred 800x600 parent, both anchors at (1, 1) and anchoredPosition (-10, -10), the
  // pivot lands at (390, 290).
  const Vector2 local = reference + anchoredPosition;
  const Vector3& current = transform().localPosition();
  // Writes only on a difference, and keeps z, which layout does not control.
  if (current.x != local.x || current.y != local.y) transform().setLocalPosition({local.x, local.y, current.z});
}

void RectTransform::ApplyLayoutUpward() {
  std::vector<RectTransform*> chain;
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* rt = t->gameObject().GetComponent<RectTransform>()) chain.push_back(rt);
  // The chain was collected from this object upward, so walking it backwards places ancestors
  // first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ApplyLayout();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
  ApplyLayoutUpward();
  const Rect r = rect();
  const Transform& t = transform();
  // Order is bottom-left, top-left, top-right, bottom-right in local terms; LocateUiObject relies
  // on 0 and 2 being opposite.
  return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
          t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

// The axis-aligned bounds of the corners, so a rotated element yields a larger box: 100x100 turned
// 45 degrees is about 141 wide.
Rect RectTransform::screenRect() {
  const auto c = GetWorldCorners();
  Vector2 lo{c[0].x, c[0].y}, hi = lo;
  for (const Vector3& p : c) {
    lo = glm::min(lo, Vector2{p.x, p.y});
    hi = glm::max(hi, Vector2{p.x, p.y});
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
  // Uses the element's own world z so the point starts at its depth. Layout is not refreshed here,
  // so the Transform must already be current.
  const Vector3 p = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, transform().position().z});
  return {p.x, p.y};
}

RectTransform& EnsureRectTransform(GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition);
}

}  // namespace engine
