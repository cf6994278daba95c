// RenderBackend: what draws a frame the render system has collected. A frame is
//   BeginFrame, [DrawShadows], DrawView per camera (depth order), ComposeMainView, DrawOverlay, [ReadScreen],
//   Present.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/overlay.h"
#include "engine/render/render_frame.h"

namespace engine {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual std::string_view name() const = 0;
  // Pixels of the output (the window's drawable area, or a fixed size headless).
  virtual Vector2Int screenSize() const = 0;

  virtual void BeginFrame(const FrameSettings& settings) = 0;
  // Draws the opaque casters into the main light's shadow map, read by the views that follow.
  virtual void DrawShadows(const ShadowSettings& shadows, const std::vector<DrawItem>& casters) {
    (void)shadows;
    (void)casters;
  }
  virtual void DrawView(const RenderView& view, const RenderEnvironment& env) = 0;
  // Puts the main view's scene on the screen through the post effect.
  virtual void ComposeMainView(const PostProcessSettings& post) = 0;
  virtual void DrawOverlay(const std::vector<OverlayBatch>& batches) = 0;
  // The screen as drawn so far, RGBA8 rows bottom to top; false when the backend has no pixels.
  virtual bool ReadScreen(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
  virtual void Present() = 0;
  // False for a backend that never rasterises what it is given (meshes need not be deformed).
  virtual bool readsVertices() const { return true; }
};

}  // namespace engine
