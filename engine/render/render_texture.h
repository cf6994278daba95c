// RenderTexture: a texture a camera draws into. Its pixels live in the backend; size changes
// take effect on the next Create (or the next draw, which creates it when needed).
#pragma once

#include "engine/render/texture.h"

namespace engine {

class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depth = 24) : depth_(depth) {
    width_ = width;
    height_ = height;
  }

  void setWidth(int w) { width_ = w; }
  void setHeight(int h) { height_ = h; }
  int depth() const { return depth_; }

  // Creating or releasing bumps the texture version, so backends rebuild their buffers.
  void Create() {
    created_ = true;
    ++version_;
  }
  void Release() {
    created_ = false;
    ++version_;
  }
  bool IsCreated() const { return created_; }

 private:
  int depth_;
  bool created_ = false;
};

}  // namespace engine
