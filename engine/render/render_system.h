// RenderSystem: draws the scene in OnRender, through a backend.
//
// Each frame: the main light's shadow map (when the active quality preset has a shadow distance
// and cascades), then every enabled camera on an active object, in order of depth (then hierarchy
// order), draws the renderers whose layer is in its culling mask (a camera with a target texture
// leaves out materials that read that texture): opaque queues front to back,
// then transparent ones back to front. Cameras with a target texture draw into it; the others
// draw the main view, which then goes to the screen through the post-processing volume. Then
// the OverlayQueue's batches are drawn over the screen in submission order and the queue is
// cleared. Screenshots requested for this frame are written after the overlay.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/render/quality.h"
#include "engine/render/render_backend.h"

namespace engine {

class Scene;
class NullRenderBackend;
class Camera;
class Light;
class Renderer;

class RenderSystem : public SceneSystem {
 public:
  RenderSystem(Scene& scene, std::unique_ptr<RenderBackend> backend);
  ~RenderSystem() override;

  RenderBackend& backend() { return *backend_; }
  // The null backend when that is the one in use, else null.
  NullRenderBackend* nullBackend();

  // Pixels of the screen (the window, or the headless size): the space of camera screen points,
  // pointer positions and the overlay.
  Vector2Int screenSize() const { return backend_->screenSize(); }

  // The resolution the main view is rendered at before it is scaled to the screen; 0 x 0 (the
  // default) follows the screen. The quality preset's render scale multiplies it.
  void SetRenderResolution(int width, int height);
  Vector2Int renderResolution() const;
  // The size of the main view's scene buffer this frame: resolution times render scale.
  Vector2Int renderBufferSize() const;

  // The active quality preset (a default one until set); its anti-aliasing and render scale
  // apply from the next frame.
  const std::shared_ptr<QualityPreset>& activeQuality() const { return quality_; }
  void setActiveQuality(std::shared_ptr<QualityPreset> preset);

  // Writes the screen as a PNG after drawing frame `frame` (the scene's frame count).
  void RequestScreenshot(int frame, std::filesystem::path file);
  // Files written so far (and failures logged as errors).
  const std::vector<std::filesystem::path>& screenshotsWritten() const { return written_; }
  // Each requested screenshot not written: its file and why ("frame 90 was not reached" for one
  // whose frame has not been drawn yet).
  std::vector<std::pair<std::filesystem::path, std::string>> screenshotsMissing() const;

  // Keeps the screen of the next drawn frame (read before it is presented) in lastCapture().
  struct Capture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows bottom to top
    Color At(int x, int y) const;    // clear outside the picture
  };
  void CaptureNextFrame() { captureNext_ = true; }
  const Capture& lastCapture() const { return capture_; }

  // Draw items of the last frame, over all views.
  int lastDrawCount() const { return lastDrawCount_; }

  void OnRender() override;

 private:
  // The main light's shadow pass: cascades of the screen's camera, opaque casters inside them.
  void DrawShadows(const Light& sun, const std::vector<Camera*>& cameras, const std::vector<Renderer*>& renderers,
                   RenderEnvironment& env);

  Scene& scene_;
  std::unique_ptr<RenderBackend> backend_;
  std::shared_ptr<QualityPreset> quality_;
  Vector2Int resolution_{0, 0};
  struct Shot {
    int frame;
    std::filesystem::path file;
  };
  std::vector<Shot> shots_;
  std::vector<std::filesystem::path> written_;
  std::vector<std::pair<std::filesystem::path, std::string>> failed_;
  int lastDrawCount_ = 0;
  ShadowSettings lastShadows_;  // last frame's cascades: their sizes change only in steps
  bool captureNext_ = false;
  Capture capture_;
};

}  // namespace engine
