// The hand-picture tool (--hand-pictures DIR): renders the fist of every hand template under
// "Hands/" offscreen and writes DIR/<name>.png with a transparent background, for the select-hand
// window's "HandImages/Big/<name>" pictures. Needs the GL renderer (SDL_VIDEODRIVER=offscreen on
// a server).
#pragma once

#include <filesystem>
#include <ostream>

namespace app {

// 0 when every picture was written; 1 (with the problems on `err`) otherwise.
int RenderHandPictures(const std::filesystem::path& assetRoot, const std::filesystem::path& outDir, std::ostream& out,
                       std::ostream& err);

}  // namespace app
