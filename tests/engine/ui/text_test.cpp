/*
 * Checks text from decoding and line layout to the quads drawn. The layout tests call LayoutText
 * directly and compare lines, pens and baselines with sums of the font's own metrics, so no pixel
 * sizes are written down. The graphic tests put a Text on a canvas, run the canvas pass, and then
 * look at its mesh, atlas and chosen size. All of them need the font file from the source tree.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "engine/ui/register.h"
#include "tests/engine/ui/ui_fixture.h"

namespace ui_testing {
namespace {

// The path is joined to the source directory at compile time, so it does not depend on the working
// directory. A failed load is reported with its reason, but the caller still receives the empty
// pointer.
std::shared_ptr<Font> LoadDejaVu() {
  std::string error;
  auto font = Font::FromFile(STRETCHY_SOURCE_DIR "/assets/Fonts/DejaVuSans.ttf", &error);
  EXPECT_TRUE(font) << error;
  return font;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  std::shared_ptr<Font> font = LoadDejaVu();
  float size = 20;
  // A plain sum of advances, without kerning; the expected widths below hold because the layout
  // moves its pen the same way.
  float Adv(std::u32string_view s) const {
    float w = 0;
    for (char32_t c : s) w += font->Advance(c, size);
    return w;
  }
  TextLayout Layout(std::u32string_view text, Rect rect, TextAnchor anchor = TextAnchor::UpperLeft,
                    HorizontalWrapMode h = HorizontalWrapMode::Wrap, VerticalWrapMode v = VerticalWrapMode::Overflow) {
    TextSettings s;
    // The settings hold a bare pointer; the fixture's shared pointer keeps the font alive during
    // the call.
    s.font = font.get();
    s.fontSize = size;
    s.alignment = anchor;
    s.horizontalOverflow = h;
    s.verticalOverflow = v;
    s.rect = rect;
    return LayoutText(text, s);
  }
  // Reads a line back from its range in the shared glyph array, so characters the layout dropped,
  // such as spaces at a wrap, are missing from the result.
  static std::u32string LineText(const TextLayout& l, int line) {
    std::u32string s;
    const auto& ln = l.lines[line];
    for (int i = ln.firstGlyph; i < ln.firstGlyph + ln.glyphCount; ++i) s += l.glyphs[i].codepoint;
    return s;
  }
};

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndBeforeWordsThatPassTheWidth) {
  struct Case {
    const char* name;
    std::u32string text;
    float width;  // in advances of the laid-out text, computed below
    std::vector<std::u32string> lines;
  };
  const float wAB = Adv(U"AB"), wABsCD = Adv(U"AB CD");
  // Widths are set just above, at or just below a measured text. With room for "AB" plus half a
  // pixel, the third letter of "ABABA" no longer fits, so the word splits into AB, AB and A.
  const Case cases[] = {
      {"fits on one line", U"AB CD", wABsCD + 1, {U"AB CD"}},
      {"wraps before the word, dropping the space", U"AB CD", wABsCD - 1, {U"AB", U"CD"}},
      {"exactly the width still fits", U"AB CD", wABsCD, {U"AB CD"}},
      {"newline breaks", U"AB\nCD", 1000, {U"AB", U"CD"}},
      {"empty lines are kept", U"AB\n\nCD", 1000, {U"AB", U"", U"CD"}},
      {"a long word breaks between characters", U"ABABA", wAB + 0.5f, {U"AB", U"AB", U"A"}},
      {"several spaces at the wrap go", U"AB   AB", wAB + 1, {U"AB", U"AB"}},
      {"leading spaces stay", U"  AB", 1000, {U"  AB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout l = Layout(c.text, {0, 0, c.width, 500});
    // The counts must agree before the loop indexes both lists.
    ASSERT_EQ(l.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_TRUE(LineText(l, int(i)) == c.lines[i]) << "line " << i;
  }
}

TEST_F(TextLayoutTest, OverflowNeverWrapsAndPensAdvanceByGlyphAdvances) {
  const TextLayout l = Layout(U"AB CD", {0, 0, 10, 500}, TextAnchor::UpperLeft, HorizontalWrapMode::Overflow);
  ASSERT_EQ(l.lines.size(), 1u);
  // The space counts as a glyph here, since it moves the pen although it draws nothing.
  ASSERT_EQ(l.glyphs.size(), 5u);
  float x = 0;
  for (const auto& g : l.glyphs) {
    EXPECT_FLOAT_EQ(g.pen.x, x);
    x += font->Advance(g.codepoint, size);
  }
  EXPECT_FLOAT_EQ(l.lines[0].width, Adv(U"AB CD"));
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRect) {
  // Centred on the origin, so the left and right edges are at -100 and 100 and the top at 50.
  const Rect rect{-100, -50, 200, 100};
  const float w1 = Adv(U"AB"), w2 = Adv(U"CDE");
  const float lineHeight = font->LineHeight(size), ascent = font->Ascent(size);
  struct Case {
    TextAnchor anchor;
    float x1, x2;    // pen x of each line's first glyph
    float baseline1; // first line's baseline
  };
  // Two lines form a block 2 * lineHeight tall. Centred on y = 0 its top is at lineHeight; resting
  // on the bottom edge its top is at -50 + 2 * lineHeight. The first baseline lies one ascent
  // below the top.
  const float top = 50, middleTop = lineHeight, lowerTop = -50 + 2 * lineHeight;
  const Case cases[] = {
      {TextAnchor::UpperLeft, -100, -100, top - ascent},
      {TextAnchor::UpperCenter, -w1 / 2, -w2 / 2, top - ascent},
      {TextAnchor::UpperRight, 100 - w1, 100 - w2, top - ascent},
      {TextAnchor::MiddleLeft, -100, -100, middleTop - ascent},
      {TextAnchor::MiddleCenter, -w1 / 2, -w2 / 2, middleTop - ascent},
      {TextAnchor::LowerRight, 100 - w1, 100 - w2, lowerTop - ascent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    const TextLayout l = Layout(U"AB\nCDE", rect, c.anchor);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_NEAR(l.glyphs[0].pen.x, c.x1, 1e-3);
    // The newline yields no glyph, so A and B are glyphs 0 and 1, and C, the first of line two, is
    // glyph 2.
    EXPECT_NEAR(l.glyphs[2].pen.x, c.x2, 1e-3);
    EXPECT_NEAR(l.lines[0].baseline, c.baseline1, 1e-3);
    EXPECT_NEAR(l.lines[1].baseline, c.baseline1 - lineHeight, 1e-3);
  }
}

TEST_F(TextLayoutTest, TruncationDropsLinesThatDoNotFit) {
  const float lineHeight = font->LineHeight(size);
  // Two lines need 2 line heights and fit in 2.5; the third would need 3 and is dropped whole.
  const TextLayout l = Layout(U"A\nB\nC", {0, 0, 100, lineHeight * 2.5f}, TextAnchor::UpperLeft, HorizontalWrapMode::Wrap,
                              VerticalWrapMode::Truncate);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_TRUE(l.truncated);
  EXPECT_EQ(l.glyphs.size(), 2u);
}

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
  // Covers sequences of one, two and three bytes.
  EXPECT_TRUE(DecodeUtf8("a\xC3\xA9\xE3\x81\x82") == U"a\u00E9\u3042");
  // A lead byte whose continuation is missing becomes one replacement character.
  EXPECT_TRUE(DecodeUtf8("a\xC3") == U"a\uFFFD");
  // The literal is split because "\xFFb" would read the b as another hex digit. The bad byte is
  // replaced and decoding goes on with the next one.
  EXPECT_TRUE(DecodeUtf8("\xFF" "b") == U"\uFFFDb");
}

class TextGraphicTest : public ::testing::Test, public UiFixture {};

TEST_F(TextGraphicTest, DrawsOneQuadPerVisibleGlyphFromTheAtlas) {
  Canvas& canvas = AddCanvas("Canvas");
  GameObject& go = AddRect("Label", canvas.transform(), {0, 0}, {400, 100});
  Text& text = go.AddComponent<Text>();
  text.setFont(LoadDejaVu());
  text.setFontSize(32);
  text.setText("Lv.50 ok");
  Frame();
  EXPECT_EQ(text.mesh().vertices.size(), 7u * 4) << "seven glyphs, the space draws nothing";
  EXPECT_EQ(text.mainTexture(), text.font()->atlas());
  ASSERT_EQ(canvases.lastBatches().size(), 1u);
  EXPECT_EQ(canvases.lastBatches()[0].texture, text.font()->atlas());
  // The atlas holds coverage in alpha.
  const Texture& atlas = *text.font()->atlas();
  // Counts pixels with more than half coverage, to show that glyph shapes were really written into
  // the atlas.
  int covered = 0;
  for (int y = 0; y < atlas.height(); ++y)
    for (int x = 0; x < atlas.width(); ++x) covered += atlas.GetPixel(x, y).a > 0.5f;
  EXPECT_GT(covered, 100);

  // Emptying the text must also remove the quads left from the earlier frame.
  text.setText("");
  Frame();
  EXPECT_TRUE(text.mesh().vertices.empty());
}

TEST_F(TextGraphicTest, BestFitShrinksToTheRect) {
  Canvas& canvas = AddCanvas("Canvas");
  GameObject& go = AddRect("Label", canvas.transform(), {0, 0}, {100, 30});
  Text& text = go.AddComponent<Text>();
  text.setFont(LoadDejaVu());
  // Without wrapping the text stays on one line, so the width of 100 limits the size.
  text.setHorizontalOverflow(HorizontalWrapMode::Overflow);
  text.setResizeTextForBestFit(true);
  text.setResizeTextRange(4, 40);
  text.setText("WWWWWW");
  Frame();
  const int used = text.usedFontSize();
  EXPECT_LT(used, 40);
  EXPECT_LE(text.layout().maxLineWidth, 100.0f);
  // Together with the check above this pins the size from both sides: the chosen one fits in 100,
  // and the next would not.
  EXPECT_GT(text.font()->Advance('W', float(used + 1)) * 6, 100.0f) << "one size larger would not fit";
}

// No font is set on the Text, so the quads can only come from a default one found through the
// Resources system.
TEST(TextDefaults, TheDefaultFontComesFromResources) {
  RegisterUiTypes();
  Scene scene;
  scene.AddSystem<Resources>(STRETCHY_SOURCE_DIR "/assets");
  scene.AddSystem<Input>();
  CanvasSystem& canvases = scene.AddSystem<CanvasSystem>(scene);
  GameObject& canvas = scene.CreateGameObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& go = scene.CreateGameObject("Label", &canvas.transform());
  go.AddComponent<RectTransform>();
  Text& text = go.AddComponent<Text>();
  text.setText("Hi");
  // Runs the canvas pass alone, without a full frame; two letters give 2 * 4 vertices.
  canvases.Update();
  EXPECT_EQ(text.mesh().vertices.size(), 8u);
}

}  // namespace
}  // namespace ui_testing
