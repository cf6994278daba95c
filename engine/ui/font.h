// Font: a TrueType font and its glyph atlas.
//
// Metrics are given for a font size in canvas units per em. Glyphs are rasterised on first use,
// at a pixel size, into one shared atlas Texture (white, coverage in alpha). The atlas grows when
// full; atlasVersion() then changes, and the texts using the font rebuild their meshes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/asset.h"
#include "engine/render/texture.h"
#include "engine/ui/rect.h"

namespace engine {

class Font : public Asset {
 public:
  ~Font() override;

  // Null (and `error` set) when the bytes are not a TrueType font.
  static std::shared_ptr<Font> FromBytes(std::string bytes, std::string* error = nullptr);
  static std::shared_ptr<Font> FromFile(const std::filesystem::path& file, std::string* error = nullptr);

  // Vertical metrics for a size: ascent above the baseline (> 0), descent below it (< 0), the gap
  // between lines, and the line height (ascent - descent + gap).
  float Ascent(float size) const;
  float Descent(float size) const;
  float LineGap(float size) const;
  float LineHeight(float size) const;
  // Horizontal advance of a code point (the font's missing-glyph box for code points it lacks).
  float Advance(char32_t codepoint, float size) const;
  bool HasGlyph(char32_t codepoint) const;

  struct AtlasGlyph {
    Rect uv;   // texture coordinates in the atlas (0..1, as of the current atlas version)
    Rect box;  // pixels at the rasterised size, relative to the pen on the baseline, +y up
  };
  // The glyph at `pixelSize` pixels per em, rasterised on first use; null for blank glyphs
  // (spaces) and when the atlas is full.
  const AtlasGlyph* Glyph(char32_t codepoint, int pixelSize);

  // The atlas with every glyph rasterised so far (uploaded to the texture once per change batch).
  const std::shared_ptr<Texture>& atlas() const;
  std::uint64_t atlasVersion() const { return atlasVersion_; }

 private:
  Font() = default;
  struct Impl;
  void Grow();
  void RefreshUVs();

  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Texture> atlas_;
  std::uint64_t atlasVersion_ = 1;
  struct Slot {
    AtlasGlyph glyph;
    int x = 0, y = 0, w = 0, h = 0;  // pixel slot in the atlas
    bool blank = false;
  };
  std::map<std::pair<char32_t, int>, Slot> glyphs_;
  std::vector<std::uint8_t> pixels_;
  mutable bool pixelsDirty_ = false;
  int width_ = 512, height_ = 256;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
