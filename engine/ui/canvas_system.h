// CanvasSystem: once a frame, lays out every canvas, rebuilds the dirty graphics and submits the
// canvases' triangles to the OverlayQueue in drawing order (screen pixels). Without a queue
// (headless without a renderer) it still lays out and rebuilds, so meshes can be read.
//
// It works in OnRender: add it to the scene before the renderer, so this frame's UI is drawn
// this frame.
#pragma once

#include <vector>

#include "engine/core/scene_system.h"
#include "engine/render/overlay.h"

namespace engine {

class Canvas;
class Graphic;
class Scene;

// One graphic in drawing order.
struct CanvasGraphic {
  Graphic* graphic = nullptr;
  int sortingOrder = 0;  // of the canvas it draws with
};

// The active root canvases of a scene, in hierarchy order.
std::vector<Canvas*> FindRootCanvases(const Scene& scene);
// Lays out the root canvas's tree and appends its active, enabled graphics in drawing order
// (nested canvases that override sorting are ordered by their sorting order, stable).
void GatherCanvasGraphics(Canvas& root, std::vector<CanvasGraphic>& out);

class CanvasSystem : public SceneSystem {
 public:
  explicit CanvasSystem(Scene& scene) : scene_(scene) {}

  // Lays out, rebuilds and submits; what OnRender does.
  void Update();
  void OnRender() override { Update(); }

  // The batches of the last pass, in submission order (also without a queue).
  const std::vector<OverlayBatch>& lastBatches() const { return batches_; }

 private:
  Scene& scene_;
  std::vector<CanvasGraphic> drawList_;
  std::vector<OverlayBatch> batches_;
};

}  // namespace engine
