/*
 * Works out which canvas governs another and fits a root canvas to the screen. Root, scale and
 * sorting lookups share one upward search that passes over disabled canvases, so disabling a
 * canvas changes the answers for those below it. ApplyScreenLayout divides the rectangle by the
 * scale and scales the transform by the same factor, so together they cover the screen in pixels.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

Canvas* EnabledCanvasAbove(const Canvas& c) {
  for (Transform* t = c.transform().parent(); t; t = t->parent())
    if (auto* above = t->gameObject().GetComponent<Canvas>(); above && above->enabled()) return above;
  return nullptr;
}

}  // namespace

void Canvas::Awake() { EnsureRectTransform(gameObject()); }

bool Canvas::isRootCanvas() const { return EnabledCanvasAbove(*this) == nullptr; }

Canvas* Canvas::rootCanvas() {
  Canvas* c = this;
  while (Canvas* above = EnabledCanvasAbove(*c)) c = above;
  return c;
}

Canvas* Canvas::sortingCanvas() {
  Canvas* c = this;
  // The walk starts with this canvas and ends at the nearest one that overrides sorting, or at the
  // root whatever its flag says.
  while (!c->overrideSorting) {
    Canvas* above = EnabledCanvasAbove(*c);
    if (!above) break;
    c = above;
  }
  return c;
}

int Canvas::effectiveSortingOrder() const { return const_cast<Canvas*>(this)->sortingCanvas()->sortingOrder; }

float Canvas::scaleFactor() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  const auto* scaler = root->GetComponent<CanvasScaler>();
  return scaler && scaler->enabled() ? scaler->ComputeScale(screenSize()) : 1.0f;
}

Vector2 Canvas::screenSize() const { return ScreenSizeOf(scene()); }

void Canvas::ApplyScreenLayout() {
  if (!isRootCanvas()) return;
  const Vector2 screen = screenSize();
  const float scale = scaleFactor();
  if (auto* rt = GetComponent<RectTransform>()) {
    // The rectangle follows the screen; its pivot stays centred so its origin is the screen centre.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = screen / scale;
  }
  Transform& t = transform();
  const Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  // Position, rotation and scale are written only when they differ, so an unchanged screen leaves
  // the transform untouched.
  if (t.position() != centre) t.setPosition(centre);
  if (t.rotation() != kQuaternionIdentity) t.setRotation(kQuaternionIdentity);
  const Vector3 s{scale, scale, scale};
  if (t.lossyScale() != s) {
    // The wanted scale is in world terms but the setter takes a local one: 2 under a parent scaled
    // by 4 becomes 0.5.
    const Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : kVectorOne;
    t.setLocalScale(s / parentScale);
  }
}

float CanvasScaler::ComputeScale(Vector2 screen) const {
  float scale = 1;
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      scale = scaleFactor;
      break;
    case ScaleMode::ScaleWithScreenSize: {
      // The logarithms below need positive ratios; without them the scale stays 1.
      if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) break;
      // Blend in log space, so a 2x wider and 2x shorter screen at 0.5 keeps the scale at 1.
      const float logW = std::log2(screen.x / referenceResolution.x);
      const float logH = std::log2(screen.y / referenceResolution.y);
      const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // With a reference of 800x600 and a screen of 1600x600, logW is 1 and logH is 0: match 0
      // gives 2, match 1 gives 1, and 0.5 gives about 1.41.
      scale = std::exp2(logW + (logH - logW) * m);
      break;
    }
  }
  // This also catches a constant factor that is zero, negative or NaN, since ApplyScreenLayout
  // divides by the result.
  return std::isfinite(scale) && scale > 1e-4f ? scale : 1.0f;
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder).Field("overrideSorting", &Canvas::overrideSorting);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace engine
