/*
 * Each frame opens with BeginFrame, which drops the views and passes recorded before; DrawView
 * then appends views and keeps the latest environment.
 */
#include "engine/render/null_backend.h"

namespace engine {

void NullRenderBackend::BeginFrame(const FrameSettings& settings) {
  settings_ = settings;
  views_.clear();
  shadows_ = {};
  casters_.clear();
  post_ = {};
  overlayBatches_ = 0;
}

void NullRenderBackend::DrawView(const RenderView& view, const RenderEnvironment& env) {
  views_.push_back(view);
  env_ = env;
}

}  // namespace engine
