// Image: a graphic that draws a sprite (a texture or a rectangle of one) over its rectangle,
// tinted by its colour; without a sprite it draws a plain coloured rectangle.
#pragma once

#include <memory>

#include "engine/ui/graphic.h"

namespace engine {

// A picture: a texture and the pixel rectangle of it to draw (the whole texture when empty).
// Content: a ".sprite" JSON file {"texture": "Textures/Atlas", "rect": [x, y, width, height]},
// or a texture file read as a sprite of the whole texture.
class Sprite : public Asset {
 public:
  Sprite() = default;
  explicit Sprite(std::shared_ptr<Texture> texture, Rect pixelRect = {}) : texture(std::move(texture)), rect(pixelRect) {}

  std::shared_ptr<Texture> texture;
  Rect rect;  // pixels, origin bottom-left; width <= 0 means the whole texture

  // Texture coordinates of the rectangle (0..1).
  Rect uv() const;
  // Size in pixels.
  Vector2 size() const;
};

class Image : public Graphic {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<Sprite> sprite);
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool value);

  std::shared_ptr<Texture> mainTexture() const override { return sprite_ ? sprite_->texture : nullptr; }

  static void Reflect(TypeBuilder<Image>& t);

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  bool preserveAspect_ = false;
};

}  // namespace engine
