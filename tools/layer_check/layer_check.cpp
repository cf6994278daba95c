/*
 * Finds includes that break the folder order by matching text, with no preprocessing. CheckTree
 * gathers the source files of the folders in the layer table, then passes each file's text and
 * root-relative path to CheckFile. That goes line by line: IncludedPath pulls out the quoted path,
 * LayerOf maps both ends to table rows, and Problem decides whether the pair is allowed. Since
 * conditions are not evaluated, an include in an inactive #if branch counts too.
 */
#include "tools/layer_check/layer_check.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace layer_check {
namespace {

// Folders in layer order; a folder may include its own and those before it. `sim` is pure
// numerical code below everything and includes nothing of ours.
struct Layer {
  std::string_view folder;
  int rank;
};
// bench and fuzz share rank 8, so neither lies above the other. A folder without a row here is not
// scanned, and includes of it are ignored.
constexpr Layer kLayers[] = {{"sim", 0},      {"engine", 1}, {"services", 2}, {"game", 3},
                             {"gimmicks", 4}, {"vfx", 5},    {"app", 6},      {"tools", 7},
                             {"bench", 8},    {"fuzz", 8},   {"tests", 9}};

std::optional<Layer> LayerOf(std::string_view path) {
  const std::string_view top = path.substr(0, path.find('/'));
  for (const Layer& l : kLayers)
    if (l.folder == top && path.size() > top.size()) return l;
  return std::nullopt;
}

// The quoted path of an `#include "..."` line, if the line is one.
std::optional<std::string> IncludedPath(std::string_view line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string_view::npos || line.substr(i, 7) != "include") return std::nullopt;
  const size_t open = line.find('"', i + 7);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(open + 1, close - open - 1));
}

// Returns the message for a forbidden pair, or nothing. The same-folder test must come first, or
// sim could not include its own headers. Example: game (3) including vfx (5) is refused, vfx
// including game passes.
std::optional<std::string> Problem(const Layer& from, const Layer& to) {
  const std::string a(from.folder), b(to.folder);
  if (from.folder == to.folder) return std::nullopt;
  if (from.folder == "sim") return "sim is pure numerical code and includes nothing of the project's (" + b + ")";
  if ((from.folder == "bench" || from.folder == "fuzz") && to.folder == "tests")
    return a + " may not include tests";
  if (to.rank > from.rank)
    return a + " may not include " + b + " (it lies above " + a + ")";
  return std::nullopt;
}

bool IsSource(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

}  // namespace

std::vector<Violation> CheckFile(const std::filesystem::path& file, const std::string& text) {
  std::vector<Violation> out;
  // The path must be relative with the layer folder first; an absolute "/src/game/a.cpp" has an
  // empty first part and yields no violations.
  const std::optional<Layer> from = LayerOf(file.generic_string());
  if (!from) return out;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::optional<std::string> included = IncludedPath(line);
    if (!included) continue;
    const std::optional<Layer> to = LayerOf(*included);
    if (!to) continue;  // a system or third-party header, or one beside the file
    if (auto problem = Problem(*from, *to)) out.push_back({file, number, *included, *problem});
  }
  return out;
}

std::vector<Violation> CheckTree(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  for (const Layer& l : kLayers) {
    const std::filesystem::path dir = root / l.folder;
    // The directory iterator throws on a missing folder, so a tree without, say, fuzz/ skips it
    // here.
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<Violation> out;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto found = CheckFile(std::filesystem::relative(path, root), text.str());
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

std::string Format(const Violation& v) {
  return v.file.generic_string() + ":" + std::to_string(v.line) + ": " + v.message + " (#include \"" +
         v.included + "\")";
}

}  // namespace layer_check
