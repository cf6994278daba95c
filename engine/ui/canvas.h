// Canvas: the root of a screen-space UI tree, drawn over the 3D scene.
//
// A root canvas (no enabled canvas above it) covers the screen: its RectTransform is sized to the
// screen divided by the scale factor and its Transform is placed at the screen centre and scaled
// by the factor, so everything below it has world positions in screen pixels. Canvases draw in
// ascending sorting order (ties in hierarchy order), and each draws its graphics in hierarchy
// order, so later siblings are on top. A nested canvas draws as part of its parent unless it
// overrides sorting.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace engine {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  bool overrideSorting = false;  // nested canvases only

  // No enabled canvas above this one.
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The order it draws in: its own for a root or an overriding nested canvas, else its parent's.
  int effectiveSortingOrder() const;
  // The canvas whose draw list this canvas's graphics join (itself when root or overriding).
  Canvas* sortingCanvas();
  // Canvas units to screen pixels, from a CanvasScaler on the root canvas (1 without one).
  float scaleFactor() const;
  Vector2 screenSize() const;

  // For a root canvas: sizes and places its RectTransform and Transform over the screen.
  void ApplyScreenLayout();

  static void Reflect(TypeBuilder<Canvas>& t);

 protected:
  void Awake() override;
};

// Scales a root canvas to the screen.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;                       // ConstantPixelSize
  Vector2 referenceResolution{800, 600};      // ScaleWithScreenSize
  float matchWidthOrHeight = 0;               // 0 matches width, 1 height, between: log-blend

  // Canvas units to pixels for a screen of that size; always > 0.
  float ComputeScale(Vector2 screen) const;

  static void Reflect(TypeBuilder<CanvasScaler>& t);
};

}  // namespace engine
