// NullRenderBackend: draws nothing; keeps what the last frame would have drawn, with each
// draw's material, so headless tests read the material and property writes that reached it.
#pragma once

#include "engine/render/render_backend.h"

namespace engine {

class NullRenderBackend final : public RenderBackend {
 public:
  explicit NullRenderBackend(Vector2Int screen = {540, 960}) : screen_(screen) {}

  std::string_view name() const override { return "null"; }
  Vector2Int screenSize() const override { return screen_; }
  void setScreenSize(Vector2Int s) { screen_ = s; }

  void BeginFrame(const FrameSettings& settings) override;
  void DrawShadows(const ShadowSettings& shadows, const std::vector<DrawItem>& casters) override {
    shadows_ = shadows;
    casters_ = casters;
  }
  void DrawView(const RenderView& view, const RenderEnvironment& env) override;
  void ComposeMainView(const PostProcessSettings& post) override { post_ = post; }
  void DrawOverlay(const std::vector<OverlayBatch>& batches) override { overlayBatches_ = batches.size(); }
  bool ReadScreen(std::vector<std::uint8_t>&, int&, int&) override { return false; }
  void Present() override { ++frames_; }
  bool readsVertices() const override { return false; }

  // The last frame: its settings, views (with every draw item) and environment.
  const FrameSettings& lastSettings() const { return settings_; }
  const std::vector<RenderView>& lastViews() const { return views_; }
  const RenderEnvironment& lastEnvironment() const { return env_; }
  // The last frame's shadow pass (cascadeCount 0 when it drew none) and its casters.
  const ShadowSettings& lastShadows() const { return shadows_; }
  const std::vector<DrawItem>& lastShadowCasters() const { return casters_; }
  const PostProcessSettings& lastPost() const { return post_; }
  std::size_t lastOverlayBatchCount() const { return overlayBatches_; }
  int framesPresented() const { return frames_; }

 private:
  Vector2Int screen_;
  FrameSettings settings_;
  std::vector<RenderView> views_;
  RenderEnvironment env_;
  ShadowSettings shadows_;
  std::vector<DrawItem> casters_;
  PostProcessSettings post_;
  std::size_t overlayBatches_ = 0;
  int frames_ = 0;
};

}  // namespace engine
