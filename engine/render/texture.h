// Texture: RGBA8 pixels that backends upload when their version changes. Also the base of render
// textures, which a camera draws into.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/math.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrap { Clamp, Repeat };

class Texture : public Asset {
 public:
  Texture() = default;
  // rgba holds width * height * 4 bytes, rows bottom to top.
  Texture(int width, int height, std::vector<std::uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
  Color GetPixel(int x, int y) const;

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrap wrapMode = TextureWrap::Clamp;

  // Bumped by every pixel change, so a backend knows when to upload again.
  std::uint64_t version() const { return version_; }

 protected:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
};

}  // namespace engine
