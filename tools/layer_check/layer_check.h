// The include-layer check: every #include of the source tree points down the layers
// (sim, engine, services, game, gimmicks, vfx, app, tools); tests, benchmarks and fuzz targets may
// include anything, except that benchmarks and fuzz targets do not include tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layer_check {

struct Violation {
  std::filesystem::path file;  // relative to the checked root
  int line = 0;
  std::string included;        // the path as written in the #include
  std::string message;         // "game may not include gimmicks (it lies above)"
};

// The source folders below `root` (engine/, services/, ... bench/, tests/), files ending in .h,
// .hpp, .cpp or .cc, in path order.
std::vector<Violation> CheckTree(const std::filesystem::path& root);

// One file's text, as if it stood at `file` (relative to the root).
std::vector<Violation> CheckFile(const std::filesystem::path& file, const std::string& text);

// "path:line: message (#include "x")"
std::string Format(const Violation& v);

}  // namespace layer_check
