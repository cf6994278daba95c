// The screen-space overlay queue: what the UI hands the renderer each frame.
//
// The UI builds its graphics into batches of triangles in screen pixels (origin bottom-left, +y
// up) and submits them in drawing order; the renderer draws every batch after the 3D scene, in
// submission order, blending by alpha, then clears the queue. Headless, the null backend keeps
// the last frame's batches so tests can read them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

struct UIVertex {
  Vector3 position;  // screen pixels; z unused
  Color color = Color::white();
  Vector2 uv{0, 0};
};

struct OverlayBatch {
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
  std::shared_ptr<Texture> texture;    // null draws plain vertex colour
  // Optional clip rectangle in screen pixels (x, y, width, height); width <= 0 means none.
  Vector4 clipRect{0, 0, 0, 0};
};

// A scene system that collects the frame's overlay batches; the renderer drains it.
class OverlayQueue : public SceneSystem {
 public:
  // Copies land in the buffers of batches drawn before, so a steady UI allocates nothing.
  void Submit(const OverlayBatch& batch) { NextSlot() = batch; }
  void Submit(OverlayBatch&& batch) { NextSlot() = std::move(batch); }
  const std::vector<OverlayBatch>& batches() const { return batches_; }
  // Called by the renderer once it has drawn the frame.
  void Clear() {
    last_.swap(batches_);
    for (OverlayBatch& b : batches_) spare_.push_back(std::move(b));
    batches_.clear();
  }
  // The batches of the last drawn frame.
  const std::vector<OverlayBatch>& lastFrame() const { return last_; }

 private:
  OverlayBatch& NextSlot() {
    if (spare_.empty()) return batches_.emplace_back();
    batches_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    return batches_.back();
  }

  std::vector<OverlayBatch> batches_;
  std::vector<OverlayBatch> last_;
  std::vector<OverlayBatch> spare_;  // drawn and no longer read; their buffers are reused
};

}  // namespace engine
