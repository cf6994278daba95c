/*
 * Turns a sprite's pixel rectangle into texture coordinates and draws it as one quad. The setters
 * mark the graphic dirty only on a real change, and the next rebuild reads the sprite again.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/type_builder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A rectangle {64, 32, 64, 32} in a 256x128 texture gives {0.25, 0.25, 0.25, 0.25}. Without a
// usable texture size or rectangle it falls back to the full range.
Rect Sprite::uv() const {
  if (!texture || texture->width() <= 0 || texture->height() <= 0 || rect.width <= 0 || rect.height <= 0)
    return {0, 0, 1, 1};
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

Vector2 Sprite::size() const {
  if (rect.width > 0 && rect.height > 0) return rect.size();
  return texture ? Vector2{static_cast<float>(texture->width()), static_cast<float>(texture->height())} : Vector2{0, 0};
}

void Image::setSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  // A new sprite can change the texture as well as the quad, so both flags are set.
  SetAllDirty();
}

void Image::setPreserveAspect(bool value) {
  if (value == preserveAspect_) return;
  preserveAspect_ = value;
  SetVerticesDirty();
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  if (preserveAspect_ && sprite_) {
    const Vector2 s = sprite_->size();
    // Zero sizes would divide by zero below, so the rectangle then stays unfitted.
    if (s.x > 0 && s.y > 0 && r.width > 0 && r.height > 0) {
      // Fit inside the rectangle, centred.
      const float k = std::min(r.width / s.x, r.height / s.y);
      // The smaller ratio wins: a 50x50 sprite in a 200x100 rectangle gets k = min(4, 2) = 2 and
      // is drawn 100x100.
      const Vector2 fitted = s * k;
      const Vector2 c = r.center();
      r = {c.x - fitted.x * 0.5f, c.y - fitted.y * 0.5f, fitted.x, fitted.y};
    }
  }
  const Rect uv = sprite_ ? sprite_->uv() : Rect{0, 0, 1, 1};
  const UIVertex quad[4] = {{{r.xMin(), r.yMin(), 0}, color_, {uv.xMin(), uv.yMin()}},
                            {{r.xMin(), r.yMax(), 0}, color_, {uv.xMin(), uv.yMax()}},
                            {{r.xMax(), r.yMax(), 0}, color_, {uv.xMax(), uv.yMax()}},
                            {{r.xMax(), r.yMin(), 0}, color_, {uv.xMax(), uv.yMin()}}};
  vh.AddUIVertexQuad(quad);
}

void Image::Reflect(TypeBuilder<Image>& t) {
  ReflectGraphic(t);
  t.Field("sprite", &Image::sprite_).Field("preserveAspect", &Image::preserveAspect_);
}

}  // namespace engine
