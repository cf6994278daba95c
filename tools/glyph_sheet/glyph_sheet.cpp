// glyph_sheet: makes the 16 x 16 glyph sheet the debug texts draw from, out of a TrueType font.
//
// Cell n (column n % 16, row n / 16 from the top) holds the character with code n: ASCII from
// 33 to 126 and Latin-1 from 161 to 255, white with the glyph's coverage in alpha; cell 127 is
// solid white (the texts' background samples it); the other cells are clear. Cells are twice as
// tall as wide, the shape the texts draw a glyph in.
//
// Run by hand from the source root and commit the result:
//   c++ -std=c++20 -O2 tools/glyph_sheet/glyph_sheet.cpp -o build/glyph_sheet
//   build/glyph_sheet /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf assets/Orvane/Textures/DebugGlyphs.png 32
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "glyph_sheet: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return Fail("usage: glyph_sheet FONT.ttf OUT.png [CELL_WIDTH (default 32)]");
  const int cellWidth = argc == 4 ? std::atoi(argv[3]) : 32;
  if (cellWidth < 4 || cellWidth > 256) return Fail("CELL_WIDTH must be from 4 to 256");
  const int cellHeight = 2 * cellWidth;

  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  stbtt_fontinfo font;
  const int offset = bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font, bytes.data(), offset)) return Fail(std::string(argv[1]) + ": not a TrueType font");

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  // The font's full height fits the cell with a little air; narrow the size if the widest glyph
  // would not fit the width.
  float scale = stbtt_ScaleForPixelHeight(&font, cellHeight * 0.9f);
  int widest = 0;
  for (int code = 33; code < 256; ++code) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, code, &advance, &bearing);
    if (code <= 126 || code >= 161) widest = std::max(widest, advance);
  }
  if (widest * scale > cellWidth * 0.95f) scale = cellWidth * 0.95f / widest;
  const float baseline = (cellHeight - (ascent - descent) * scale) / 2 + ascent * scale;

  const int width = 16 * cellWidth, height = 16 * cellHeight;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  auto put = [&](int x, int y, unsigned char alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = std::max(p[3], alpha);
  };

  for (int code = 0; code < 256; ++code) {
    const int cellX = (code % 16) * cellWidth, cellY = (code / 16) * cellHeight;
    if (code == 127) {
      for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x) put(cellX + x, cellY + y, 255);
      continue;
    }
    if (!(code > 32 && code < 127) && !(code >= 161)) continue;
    if (!stbtt_FindGlyphIndex(&font, code)) continue;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, code, &advance, &bearing);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&font, scale, scale, code, &w, &h, &xoff, &yoff);
    if (!bitmap) continue;
    const int originX = cellX + static_cast<int>((cellWidth - advance * scale) / 2);
    const int originY = cellY + static_cast<int>(baseline);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int px = originX + xoff + x, py = originY + yoff + y;
        // Keep each glyph inside its own cell.
        if (px >= cellX && px < cellX + cellWidth && py >= cellY && py < cellY + cellHeight) put(px, py, bitmap[y * w + x]);
      }
    stbtt_FreeBitmap(bitmap, nullptr);
  }

  if (!stbi_write_png(argv[2], width, height, 4, rgba.data(), width * 4)) return Fail(std::string("cannot write ") + argv[2]);
  std::printf("glyph_sheet: %s, %d x %d (cells %d x %d)\n", argv[2], width, height, cellWidth, cellHeight);
  return 0;
}
