// Text: a graphic that draws a string with a TrueType font, one quad per visible glyph.
//
// Layout (LayoutText) works in canvas units and glyph advances: lines break at '\n' and, when
// wrapping, before a word that would pass the rectangle's width (a word longer than the width
// breaks between characters); spaces at a wrap are dropped. Lines are aligned in the rectangle
// by the anchor; with vertical truncation, lines that do not fit below the first ones are dropped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
  const Font* font = nullptr;
  float fontSize = 14;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  Rect rect;  // the area laid out in
};

struct TextLayout {
  struct Glyph {
    char32_t codepoint = 0;
    Vector2 pen{0, 0};  // origin on the baseline, local space
    float advance = 0;
    int line = 0;
  };
  struct Line {
    int firstGlyph = 0;
    int glyphCount = 0;
    float width = 0;     // sum of advances, trailing spaces excluded
    float baseline = 0;  // y of the baseline
  };
  std::vector<Glyph> glyphs;  // every laid-out character, spaces included, '\n' and dropped spaces not
  std::vector<Line> lines;
  bool truncated = false;     // lines were dropped to fit the height
  float maxLineWidth = 0;
  float height = 0;           // lines × line height (before truncation)
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
TextLayout LayoutText(std::u32string_view text, const TextSettings& settings);

class Text : public Graphic {
 public:
  Text() { color_ = Color(0.19607843f, 0.19607843f, 0.19607843f, 1); }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Without a font the default "Fonts/DejaVuSans" is loaded through the scene's Resources.
  const std::shared_ptr<Font>& font() const { return font_; }
  void setFont(std::shared_ptr<Font> font);
  int fontSize() const { return fontSize_; }
  void setFontSize(int size);
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float spacing);
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor anchor);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void setHorizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void setVerticalOverflow(VerticalWrapMode mode);
  // Best fit: the largest whole size from min to max at which the text fits its rectangle.
  bool resizeTextForBestFit() const { return bestFit_; }
  void setResizeTextForBestFit(bool value);
  void setResizeTextRange(int minSize, int maxSize);

  // The font size used by the last rebuild (differs from fontSize() under best fit).
  int usedFontSize() const { return usedFontSize_; }
  // The layout of the last rebuild.
  const TextLayout& layout() const { return layout_; }
  // Width and height the text needs unwrapped at fontSize().
  float preferredWidth();
  float preferredHeight();

  std::shared_ptr<Texture> mainTexture() const override;
  void CheckForChanges() override;

  static void Reflect(TypeBuilder<Text>& t);

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Font* ResolveFont() const;
  float CanvasScale() const;

  std::string text_;
  std::shared_ptr<Font> font_;
  mutable std::shared_ptr<Font> defaultFont_;
  int fontSize_ = 14;
  float lineSpacing_ = 1;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool bestFit_ = false;
  int minSize_ = 10;
  int maxSize_ = 40;

  int usedFontSize_ = 0;
  TextLayout layout_;
  float builtScale_ = 0;
  std::uint64_t builtAtlasVersion_ = 0;
  const Font* builtFont_ = nullptr;
};

}  // namespace engine
