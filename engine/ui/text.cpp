/*
 * Lays out a string as lines of positioned glyphs and turns them into textured quads. Text decodes
 * its UTF-8 string, LayoutText splits it at newlines, and Breaker wraps each paragraph into lines
 * whose pens start at x = 0; LayoutText then truncates and aligns them in the rectangle.
 * OnPopulateMesh runs this, rasterises the glyphs into the font's atlas and emits the quads. It
 * also records the font, atlas version and canvas scale it used, which CheckForChanges compares to
 * decide when the mesh is stale.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// The lead byte gives the number of continuation bytes and the top bits of the code point; each
// continuation byte adds six more. For C3 A9, extra is 1 and cp starts as 3, then (3 << 6) | 0x29
// gives U+00E9.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      extra = 1, cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
      extra = 2, cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
      extra = 3, cp = c & 0x07;
    } else {
      extra = -1;
    }
    // The last continuation byte must lie inside the string, so a sequence cut off at the end is
    // malformed and s[i + k] stays in range.
    bool ok = extra >= 0 && i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips a single byte so that decoding resumes at the very next one. E2 82 at the end of a
      // string therefore gives two replacement characters.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

// Tolerance for rounding in summed advances, in canvas units, so that text exactly as wide or high
// as the rectangle counts as fitting.
constexpr float kFitSlack = 1e-3f;

bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

// Collects glyphs in line and moves them to out when the line ends. It holds references to the
// settings and the layout, so both must outlive it.
struct Breaker {
  const TextSettings& s;
  TextLayout& out;
  std::vector<TextLayout::Glyph> line;

  // A tab advances as far as one space; there are no tab stops.
  float Advance(char32_t c) const { return s.font->Advance(c == '\t' ? U' ' : c, s.fontSize); }
  // Leaves out trailing spaces, so they do not shift centred or right-aligned lines. FullWidth
  // counts them, because the next word is placed after them.
  static float Width(const std::vector<TextLayout::Glyph>& glyphs) {
    std::size_t end = glyphs.size();
    while (end > 0 && IsSpace(glyphs[end - 1].codepoint)) --end;
    float w = 0;
    for (std::size_t i = 0; i < end; ++i) w += glyphs[i].advance;
    return w;
  }
  float FullWidth() const {
    float w = 0;
    for (auto& g : line) w += g.advance;
    return w;
  }
  bool HasVisible() const {
    return std::any_of(line.begin(), line.end(), [](auto& g) { return !IsSpace(g.codepoint); });
  }
  void Emit(bool dropTrailingSpaces) {
    if (dropTrailingSpaces)
      while (!line.empty() && IsSpace(line.back().codepoint)) line.pop_back();
    TextLayout::Line l;
    l.firstGlyph = static_cast<int>(out.glyphs.size());
    l.glyphCount = static_cast<int>(line.size());
    l.width = Width(line);
    float x = 0;
    // Taken before the line is pushed, so it equals the index the line will have in out.lines.
    const int index = static_cast<int>(out.lines.size());
    for (auto& g : line) {
      g.pen = {x, 0};
      g.line = index;
      x += g.advance;
      out.glyphs.push_back(g);
    }
    out.lines.push_back(l);
    line.clear();
  }
  // Appends whole words and ends the line before one that would not fit. With a width of 100, a
  // line at 60, a space of 5 and a word of 40 make 105, so the line is emitted without the space
  // and the word starts the next one.
  void Paragraph(std::u32string_view p) {
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float maxWidth = s.rect.width;
    std::size_t i = 0;
    while (i < p.size()) {
      if (IsSpace(p[i])) {
        // Spaces are added without a width test, so they never cause a wrap by themselves.
        line.push_back({p[i], {0, 0}, Advance(p[i]), 0});
        ++i;
        continue;
      }
      std::size_t j = i;
      float wordWidth = 0;
      while (j < p.size() && !IsSpace(p[j])) wordWidth += Advance(p[j++]);
      if (wrap && HasVisible() && FullWidth() + wordWidth > maxWidth + kFitSlack) {
        Emit(true);
      } else if (wrap && !HasVisible() && !line.empty() && FullWidth() + wordWidth > maxWidth + kFitSlack &&
                 wordWidth <= maxWidth + kFitSlack) {
        Emit(true);  // leading spaces pushed the word over: it starts the next line
      }
      if (wrap && wordWidth > maxWidth + kFitSlack) {
        // Longer than a line: break between characters, at least one per line.
        for (std::size_t k = i; k < j; ++k) {
          const float a = Advance(p[k]);
          // The test for an empty line lets a character wider than the rectangle still take a line
          // of its own, without emitting an empty line before it.
          if (!line.empty() && FullWidth() + a > maxWidth + kFitSlack) Emit(true);
          line.push_back({p[k], {0, 0}, a, 0});
        }
      } else {
        for (std::size_t k = i; k < j; ++k) line.push_back({p[k], {0, 0}, Advance(p[k]), 0});
      }
      i = j;
    }
    // Emits even when nothing was collected, so a blank paragraph still takes up one line.
    // Trailing spaces at a paragraph's end are kept as glyphs.
    Emit(false);
  }
};

}  // namespace

TextLayout LayoutText(std::u32string_view text, const TextSettings& s) {
  TextLayout out;
  if (!s.font || s.fontSize <= 0) return out;
  Breaker b{s, out, {}};
  std::size_t start = 0;
  // The extra step at i == text.size() closes the last paragraph, which has no newline after it.
  // Empty text thus gives one empty line, and "a\n" gives two lines.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      std::u32string_view p = text.substr(start, i - start);
      // Accepts CRLF line ends by dropping the carriage return before the newline.
      if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
      b.Paragraph(p);
      start = i + 1;
    }
  }

  const float lineHeight = s.font->LineHeight(s.fontSize) * s.lineSpacing;
  const float ascent = s.font->Ascent(s.fontSize);
  out.height = lineHeight * static_cast<float>(out.lines.size());
  if (s.verticalOverflow == VerticalWrapMode::Truncate && lineHeight > 0) {
    // With a height of 50 and a line height of 16, floor(3.125) keeps 3 lines. The lower bound of
    // 0 covers a rectangle of negative height, which could not be converted to an unsigned count.
    const std::size_t fit = static_cast<std::size_t>(std::max(0.0f, std::floor((s.rect.height + kFitSlack) / lineHeight)));
    if (fit < out.lines.size()) {
      out.truncated = true;
      // Glyphs are stored line by line, so the end of the last kept line is also the number of
      // glyphs to keep.
      const int keepGlyphs = fit == 0 ? 0 : out.lines[fit - 1].firstGlyph + out.lines[fit - 1].glyphCount;
      out.lines.resize(fit);
      out.glyphs.resize(static_cast<std::size_t>(keepGlyphs));
    }
  }

  const int a = static_cast<int>(s.alignment);
  // Relies on the declaration order of TextAnchor: MiddleRight is 5, giving column 2 and row 1.
  // Reordering the enum would break alignment.
  const int column = a % 3, row = a / 3;  // column: left, centre, right; row: upper, middle, lower
  // Counts only the lines left after truncation, unlike out.height, so the visible block is what
  // gets aligned.
  const float block = lineHeight * static_cast<float>(out.lines.size());
  const float top = row == 0 ? s.rect.yMax() : row == 1 ? s.rect.center().y + block * 0.5f : s.rect.yMin() + block;
  for (std::size_t li = 0; li < out.lines.size(); ++li) {
    TextLayout::Line& line = out.lines[li];
    // The y axis points up: the first baseline lies one ascent below the top, and each later line
    // a line height lower.
    line.baseline = top - ascent - lineHeight * static_cast<float>(li);
    const float x0 = column == 0 ? s.rect.xMin() : column == 1 ? s.rect.center().x - line.width * 0.5f : s.rect.xMax() - line.width;
    for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
      // Added rather than assigned, because Emit already stored each pen's offset from the start
      // of its line.
      out.glyphs[g].pen.x += x0;
      out.glyphs[g].pen.y = line.baseline;
    }
    out.maxLineWidth = std::max(out.maxLineWidth, line.width);
  }
  return out;
}

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}
void Text::setFont(std::shared_ptr<Font> font) {
  if (font == font_) return;
  font_ = std::move(font);
  // A new font changes the atlas returned by mainTexture as well as the vertices, so more than the
  // mesh is marked dirty.
  SetAllDirty();
}
void Text::setFontSize(int size) {
  size = std::max(0, size);
  if (size == fontSize_) return;
  fontSize_ = size;
  SetVerticesDirty();
}
void Text::setLineSpacing(float spacing) {
  // Rejects NaN and infinity, which would otherwise spread through the line height into every
  // glyph position.
  if (spacing == lineSpacing_ || !std::isfinite(spacing)) return;
  lineSpacing_ = spacing;
  SetVerticesDirty();
}
void Text::setAlignment(TextAnchor anchor) {
  if (anchor == alignment_) return;
  alignment_ = anchor;
  SetVerticesDirty();
}
void Text::setHorizontalOverflow(HorizontalWrapMode mode) {
  if (mode == horizontalOverflow_) return;
  horizontalOverflow_ = mode;
  SetVerticesDirty();
}
void Text::setVerticalOverflow(VerticalWrapMode mode) {
  if (mode == verticalOverflow_) return;
  verticalOverflow_ = mode;
  SetVerticesDirty();
}
void Text::setResizeTextForBestFit(bool value) {
  if (value == bestFit_) return;
  bestFit_ = value;
  SetVerticesDirty();
}
void Text::setResizeTextRange(int minSize, int maxSize) {
  // Keeps 1 <= minSize_ <= maxSize_, so the best-fit loop tries at least one size; a range of (20,
  // 10) becomes 20 to 20.
  minSize_ = std::max(1, minSize);
  maxSize_ = std::max(minSize_, maxSize);
  SetVerticesDirty();
}

// An explicit font wins over the default. The default is loaded on first need and cached, and
// while it is still null each call tries again. The raw pointer is kept alive by this Text's own
// shared pointers.
Font* Text::ResolveFont() const {
  if (font_) return font_.get();
  if (!defaultFont_) {
    if (auto* resources = scene().GetSystem<Resources>()) defaultFont_ = resources->Load<Font>("Fonts/DejaVuSans");
  }
  return defaultFont_.get();
}

float Text::CanvasScale() const {
  const Canvas* c = canvas();
  return c ? c->scaleFactor() : 1.0f;
}

std::shared_ptr<Texture> Text::mainTexture() const {
  const Font* f = ResolveFont();
  return f ? f->atlas() : nullptr;
}

// Catches changes that no setter reports, such as another text growing the shared atlas or the
// canvas changing scale.
void Text::CheckForChanges() {
  Graphic::CheckForChanges();
  const Font* f = ResolveFont();
  if (f != builtFont_ || (f && f->atlasVersion() != builtAtlasVersion_) || CanvasScale() != builtScale_)
    SetVerticesDirty();
}

float Text::preferredWidth() {
  const Font* f = ResolveFont();
  if (!f) return 0;
  // The empty rectangle does no harm here: without wrapping, line widths do not depend on it.
  TextSettings s{f, static_cast<float>(fontSize_), lineSpacing_, alignment_, HorizontalWrapMode::Overflow,
                 VerticalWrapMode::Overflow, {}};
  return LayoutText(DecodeUtf8(text_), s).maxLineWidth;
}

// Keeps the current horizontal mode, so under Wrap the height is that of the text wrapped at the
// present rectangle width.
float Text::preferredHeight() {
  const Font* f = ResolveFont();
  if (!f) return 0;
  const RectTransform* rt = rectTransform();
  TextSettings s{f, static_cast<float>(fontSize_), lineSpacing_, alignment_, horizontalOverflow_,
                 VerticalWrapMode::Overflow, rt ? rt->rect() : Rect{}};
  return LayoutText(DecodeUtf8(text_), s).height;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  Font* f = ResolveFont();
  // Recorded before the early return, so that a font that stays missing does not look like a
  // change on each check.
  builtFont_ = f;
  builtScale_ = CanvasScale();
  layout_ = {};
  usedFontSize_ = fontSize_;
  const RectTransform* rt = rectTransform();
  if (!f || !rt) {
    if (!f && !text_.empty()) Debug::LogWarning("Text on '" + name() + "': no font to draw with");
    return;
  }
  const std::u32string chars = DecodeUtf8(text_);
  TextSettings s{f, static_cast<float>(fontSize_), lineSpacing_, alignment_, horizontalOverflow_, verticalOverflow_, rt->rect()};
  if (bestFit_) {
    // The largest size whose unwrapped-or-wrapped layout fits both ways.
    for (int size = maxSize_; size >= minSize_; --size) {
      s.fontSize = static_cast<float>(size);
      TextSettings probe = s;
      // With truncation, dropped lines would not count toward maxLineWidth, and a size could pass
      // although its hidden lines are too wide.
      probe.verticalOverflow = VerticalWrapMode::Overflow;
      const TextLayout l = LayoutText(chars, probe);
      // Set before the test, so if no size fits, the smallest one tried is used.
      usedFontSize_ = size;
      if (l.height <= s.rect.height + kFitSlack && l.maxLineWidth <= s.rect.width + kFitSlack) break;
    }
    s.fontSize = static_cast<float>(usedFontSize_);
  }
  layout_ = LayoutText(chars, s);

  // Rasterise at the on-screen pixel size so glyphs stay sharp under the canvas scale.
  const int pixelSize = std::clamp(static_cast<int>(std::lround(s.fontSize * builtScale_)), 1, 512);
  // Converts atlas pixels back to canvas units. Font size 14 at scale 2 rasterises at 28 pixels,
  // so k is 0.5 and a box 20 pixels wide covers 10 units. When the pixel size is clamped, k still
  // restores the intended size.
  const float k = s.fontSize / static_cast<float>(pixelSize);
  // Rasterise first: a growing atlas moves the texture coordinates of earlier glyphs.
  for (const TextLayout::Glyph& g : layout_.glyphs)
    if (!IsSpace(g.codepoint)) f->Glyph(g.codepoint, pixelSize);
  for (const TextLayout::Glyph& g : layout_.glyphs) {
    if (IsSpace(g.codepoint)) continue;
    const Font::AtlasGlyph* ag = f->Glyph(g.codepoint, pixelSize);
    // A character without an atlas glyph draws nothing, but its advance remains in the layout.
    if (!ag) continue;
    const float x0 = g.pen.x + ag->box.x * k, y0 = g.pen.y + ag->box.y * k;
    const float x1 = x0 + ag->box.width * k, y1 = y0 + ag->box.height * k;
    const Rect& uv = ag->uv;
    // Corners run bottom-left, top-left, top-right, bottom-right, the perimeter order that
    // AddUIVertexQuad needs for its two triangles.
    const UIVertex quad[4] = {{{x0, y0, 0}, color_, {uv.xMin(), uv.yMin()}},
                              {{x0, y1, 0}, color_, {uv.xMin(), uv.yMax()}},
                              {{x1, y1, 0}, color_, {uv.xMax(), uv.yMax()}},
                              {{x1, y0, 0}, color_, {uv.xMax(), uv.yMin()}}};
    vh.AddUIVertexQuad(quad);
  }
  // Read after the glyph calls, which may raise it; an earlier value would make CheckForChanges
  // ask for another rebuild.
  builtAtlasVersion_ = f->atlasVersion();
}

void Text::Reflect(TypeBuilder<Text>& t) {
  ReflectGraphic(t);
  t.Field("text", &Text::text_)
      .Field("font", &Text::font_)
      .Field("fontSize", &Text::fontSize_)
      .Field("lineSpacing", &Text::lineSpacing_)
      .Field("alignment", &Text::alignment_)
      .Field("horizontalOverflow", &Text::horizontalOverflow_)
      .Field("verticalOverflow", &Text::verticalOverflow_)
      .Field("resizeTextForBestFit", &Text::bestFit_)
      .Field("resizeTextMinSize", &Text::minSize_)
      .Field("resizeTextMaxSize", &Text::maxSize_);
}

}  // namespace engine
