// Screenshots: the "--screenshot FRAME:FILE" request and PNG writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScreenshotRequest {
  int frame = 0;  // the scene's frame count, from 1
  std::filesystem::path file;
};

struct ScreenshotParse {
  std::optional<ScreenshotRequest> request;
  std::string error;  // set when request is empty
};

// "FRAME:FILE" with FRAME a whole number from 1 and FILE not empty.
ScreenshotParse ParseScreenshotRequest(std::string_view text);

// Writes RGBA8 pixels (rows bottom to top) as a PNG, creating the folder; "" or the problem.
std::string WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine
