// CanvasSystem: once a frame, lays out every canvas, rebuilds the dirty graphics and submits the
// canvases' triangles to the OverlayQueue in drawing order (screen pixels). Without a queue
// (headless without a renderer) it still lays out and rebuilds, so meshes can be read.
//
// The walk of the canvases (which rectangles to lay out, which graphics to draw, in what order)
// is kept while the scene's structure version and the canvases' sorting stay the same, and the
// batches are kept while every drawn graphic has the same mesh, world matrix, tint and texture
// (the matrix itself is compared: animation rewrites unchanged poses every frame).
//
// It works in OnRender: add it to the scene before the renderer, so this frame's UI is drawn
// this frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/render/overlay.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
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
  // What a canvas's sorting was when the walk was made.
  struct Sorting {
    Canvas* canvas = nullptr;
    int order = 0;
    bool overrideSorting = false;
  };
  // What a graphic's part of the batches was made from.
  struct Drawn {
    std::uint64_t meshVersion = 0;
    Matrix4x4 matrix{1.0f};
    Color tint;
    const Texture* texture = nullptr;
    bool operator==(const Drawn&) const = default;
  };

  bool WalkIsCurrent() const;
  void MakeWalk();
  void BuildBatches();

  Scene& scene_;
  std::uint64_t walkedAt_ = 0;
  bool walked_ = false;
  std::vector<RectTransform*> layoutOrder_;  // parents before children
  std::vector<Sorting> sorting_;
  std::vector<CanvasGraphic> drawList_;
  std::vector<Drawn> drawn_;  // one per draw-list entry, for the batches below
  bool batchesValid_ = false;
  std::vector<OverlayBatch> batches_;
};

}  // namespace engine
