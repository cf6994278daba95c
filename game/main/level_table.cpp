/*
 * Turns a level table's text into resource paths, one per line, with Trim removing the carriage
 * returns and blanks around each piece.
 */
#include "game/main/main.h"

namespace {
std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(ws);
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(ws);
  return s.substr(first, last - first + 1);
}
}  // namespace

// "A\r\n\r\nB\n" gives Levels/A, Levels/ and Levels/B. Empty text still gives Levels/, so the
// result is never empty.
std::vector<std::string> ParseLevelTable(const std::string& text) {
  const std::string whole = Trim(text);
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = whole.find('\n', start);
    paths.push_back("Levels/" + Trim(whole.substr(start, lf == std::string::npos ? std::string::npos : lf - start)));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return paths;
}
