/*
 * Holds RGBA8 pixels, replacing size, bytes and version together or not at all.
 */
#include "engine/render/texture.h"

#include "engine/core/debug.h"

namespace engine {

// Goes through the same check as later changes, so mismatched data leaves an empty 0x0 texture.
Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba) {
  SetPixels(width, height, std::move(rgba));
}

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  // Widening before the multiplication keeps large sizes from overflowing int. A 2x3 image needs
  // exactly 24 bytes.
  if (width < 0 || height < 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    Debug::LogError("Texture.SetPixels: " + std::to_string(rgba.size()) + " bytes do not make a " +
                    std::to_string(width) + "x" + std::to_string(height) + " RGBA image");
    return;
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  // Outside the image the result is clear, whatever wrapMode says.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace engine
