/*
 * Parses a TrueType font with stb_truetype and packs its glyphs into one RGBA pixel buffer.
 * Glyph() rasterises a code point on first request, places it on horizontal shelves that fill from
 * row 0 upward, and caches the slot. New pixels only set a flag and atlas() does the upload, so
 * fetch the glyphs a mesh needs before calling atlas(). When a shelf does not fit, Grow() doubles
 * the height and rewrites the cached texture coordinates.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>

#include "engine/core/file_io.h"

// The implementation stays private to this file, so another module may embed its own copy.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
// From 256 rows the height can double four times (512, 1024, 2048, 4096) before Glyph() gives up.
constexpr int kMaxAtlasHeight = 4096;
// Empty border on each side of a glyph, so filtered sampling at its edge reads transparent texels
// instead of a neighbour.
constexpr int kPadding = 1;
}  // namespace

struct Font::Impl {
  std::string bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  float ScaleFor(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string bytes, std::string* error) {
  auto font = std::shared_ptr<Font>(new Font());
  font->impl_ = std::make_unique<Impl>();
  Impl& impl = *font->impl_;
  // stb keeps a pointer into these bytes, so they live beside info and must stay unchanged as long
  // as the font.
  impl.bytes = std::move(bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(impl.bytes.data());
  const int offset = impl.bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&impl.info, data, offset)) {
    if (error) *error = "not a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&impl.info, &impl.ascent, &impl.descent, &impl.lineGap);
  font->pixels_.assign(static_cast<std::size_t>(font->width_) * font->height_ * 4, 0);
  // Colour is white everywhere and alpha starts at 0, so rasterising a glyph only has to write
  // alpha.
  for (std::size_t i = 0; i < font->pixels_.size(); i += 4) font->pixels_[i] = font->pixels_[i + 1] = font->pixels_[i + 2] = 255;
  font->atlas_ = std::make_shared<Texture>(font->width_, font->height_, font->pixels_);
  return font;
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& file, std::string* error) {
  auto bytes = ReadFile(file, error);
  if (!bytes) return nullptr;
  return FromBytes(std::move(*bytes), error);
}

float Font::Ascent(float size) const { return impl_->ascent * impl_->ScaleFor(size); }
float Font::Descent(float size) const { return impl_->descent * impl_->ScaleFor(size); }
float Font::LineGap(float size) const { return impl_->lineGap * impl_->ScaleFor(size); }
// Descent is negative, so subtracting it adds height: 1900 - (-500) + 0 = 2400 font units, which
// at 2048 units per em and size 32 gives 37.5.
float Font::LineHeight(float size) const {
  return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->ScaleFor(size);
}

float Font::Advance(char32_t codepoint, float size) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(codepoint), &advance, &bearing);
  return advance * impl_->ScaleFor(size);
}

bool Font::HasGlyph(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)) != 0;
}

// Passes height_ along with the pixels, so this is also where the texture learns of a Grow().
const std::shared_ptr<Texture>& Font::atlas() const {
  if (pixelsDirty_) {
    atlas_->SetPixels(width_, height_, pixels_);
    pixelsDirty_ = false;
  }
  return atlas_;
}

void Font::Grow() {
  const int newHeight = height_ * 2;
  // Only the height changes: with the same row width, existing pixels keep their offsets and need
  // no repacking.
  pixels_.resize(static_cast<std::size_t>(width_) * newHeight * 4, 0);
  for (std::size_t i = static_cast<std::size_t>(width_) * height_ * 4; i < pixels_.size(); i += 4)
    pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
  height_ = newHeight;
  pixelsDirty_ = true;
  RefreshUVs();
}

// Slots keep their pixel positions but the divisor changed: a glyph starting at row 11 moves from
// v = 11/256 to 11/512. Adding a glyph without growth leaves the version alone.
void Font::RefreshUVs() {
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  for (auto& [key, slot] : glyphs_)
    if (!slot.blank)
      slot.glyph.uv = {(slot.x + kPadding) / w, (slot.y + kPadding) / h, (slot.w - 2 * kPadding) / w,
                       (slot.h - 2 * kPadding) / h};
  ++atlasVersion_;
}

const Font::AtlasGlyph* Font::Glyph(char32_t codepoint, int pixelSize) {
  // The returned box is in pixels of the clamped size, so a request for 600 yields a box measured
  // at 512.
  pixelSize = std::clamp(pixelSize, 1, 512);
  const auto key = std::make_pair(codepoint, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.blank ? nullptr : &it->second.glyph;

  const float scale = impl_->ScaleFor(static_cast<float>(pixelSize));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(codepoint), scale, scale, &x0, &y0, &x1, &y1);
  Slot slot;
  const int gw = x1 - x0, gh = y1 - y0;
  if (gw <= 0 || gh <= 0) {
    // Blank glyphs are cached too, so a repeated space costs one lookup.
    slot.blank = true;
    glyphs_[key] = slot;
    return nullptr;
  }
  slot.w = gw + 2 * kPadding;
  slot.h = gh + 2 * kPadding;
  // The width is fixed, so growing cannot help here. Nothing is cached, and a later call tries
  // again.
  if (slot.w > width_) return nullptr;
  // Opens a new shelf above the tallest glyph of the current one: at x = 500 a slot 20 wide would
  // end at 520 > 512.
  if (shelfX_ + slot.w > width_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  while (shelfY_ + slot.h > height_) {
    if (height_ * 2 > kMaxAtlasHeight) return nullptr;
    Grow();
  }
  slot.x = shelfX_;
  slot.y = shelfY_;
  shelfX_ += slot.w;
  shelfHeight_ = std::max(shelfHeight_, slot.h);

  std::vector<unsigned char> bitmap(static_cast<std::size_t>(gw) * gh);
  stbtt_MakeCodepointBitmap(&impl_->info, bitmap.data(), gw, gh, gw, scale, scale, static_cast<int>(codepoint));
  // The bitmap runs top to bottom; the texture's rows run bottom to top.
  for (int row = 0; row < gh; ++row) {
    // With gh = 10 and slot.y = 0, bitmap row 0 lands on texture row 10 and row 9 on row 1.
    const int ty = slot.y + kPadding + (gh - 1 - row);
    for (int col = 0; col < gw; ++col) {
      const std::size_t p = (static_cast<std::size_t>(ty) * width_ + slot.x + kPadding + col) * 4;
      pixels_[p + 3] = bitmap[static_cast<std::size_t>(row) * gw + col];
    }
  }
  // stb's box is y-down from the baseline; ours is y-up.
  slot.glyph.box = {static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(gw), static_cast<float>(gh)};
  // Read after the growth loop: this slot is not in glyphs_ yet, so RefreshUVs() did not cover it.
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  slot.glyph.uv = {(slot.x + kPadding) / w, (slot.y + kPadding) / h, gw / w, gh / h};
  // Map nodes do not move, so returned pointers survive later insertions, and Grow() updates their
  // uv in place.
  auto& stored = glyphs_[key] = slot;
  pixelsDirty_ = true;
  return &stored.glyph;
}

}  // namespace engine
