/*
 * Parses a screenshot request from text and writes pixels out as a PNG through stb_image_write.
 * Both report problems as text instead of throwing on bad input: the parser in its error field,
 * the writer in its return value.
 */
#include "engine/render/screenshot.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

ScreenshotParse ParseScreenshotRequest(std::string_view text) {
  ScreenshotParse out;
  // Splits at the first colon, so later ones stay in the file: "90:a:b.png" gives frame 90 and
  // file "a:b.png".
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    out.error = "--screenshot wants FRAME:FILE, got '" + std::string(text) + "'";
    return out;
  }
  const std::string_view frame = text.substr(0, colon), file = text.substr(colon + 1);
  int n = 0;
  auto [end, ec] = std::from_chars(frame.data(), frame.data() + frame.size(), n);
  // The end check rejects "12x", where parsing stops early; ec catches non-numbers and values too
  // big for int.
  if (frame.empty() || ec != std::errc() || end != frame.data() + frame.size() || n < 1) {
    out.error = "--screenshot: frame '" + std::string(frame) + "' is not a whole number from 1";
    return out;
  }
  if (file.empty()) {
    out.error = "--screenshot: no file after '" + std::string(frame) + ":'";
    return out;
  }
  out.request = ScreenshotRequest{n, std::filesystem::path(file)};
  return out;
}

std::string WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
    return "no image of " + std::to_string(width) + "x" + std::to_string(height);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // PNG rows run top to bottom.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> flipped(rgba.size());
  // With height 3, output row 0 is copied from input row 2, which is the top of the picture.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.data() + (height - 1 - y) * stride, stride, flipped.data() + y * stride);
  if (!stbi_write_png(file.string().c_str(), width, height, 4, flipped.data(), static_cast<int>(stride)))
    return "cannot write the file";
  return "";
}

}  // namespace engine
