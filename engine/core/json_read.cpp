#include "engine/core/json_read.h"

#include <algorithm>
#include <cstddef>

namespace engine {

namespace {

// "line 3, column 14" of the byte at `offset` (both counted from 1, columns in bytes).
std::string Place(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n');
  const std::size_t column = 1 + (lineStart == std::string_view::npos ? offset : offset - lineStart - 1);
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's message without its "[json.exception...] " tag and its own "parse error at ...: "
// lead, which the place replaces.
std::string Problem(const std::string& what) {
  std::string text = what;
  if (const auto tagEnd = text.find("] "); text.starts_with("[json.exception") && tagEnd != std::string::npos)
    text.erase(0, tagEnd + 2);
  if (text.starts_with("parse error")) {
    if (const auto colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
  }
  return text;
}

// Builds the document through the library's own DOM builder but keeps the error and its place
// instead of throwing, whatever kind of error the parser raises.
template <class J>
class Reader {
 public:
  using number_integer_t = typename J::number_integer_t;
  using number_unsigned_t = typename J::number_unsigned_t;
  using number_float_t = typename J::number_float_t;
  using string_t = typename J::string_t;
  using binary_t = typename J::binary_t;

  explicit Reader(J& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return dom_.start_object(n); }
  bool key(string_t& v) { return dom_.key(v); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& lastToken, const Exception& e) {
    failed_ = true;
    // `position` counts the bytes read, so the failing byte is the one before it. A number too
    // large is found only once all of it is read: its place is where it starts.
    const bool overflow = e.id == 406 && lastToken.size() <= position;
    position_ = overflow ? position - lastToken.size() : position > 0 ? position - 1 : 0;
    problem_ = Problem(e.what());
    return false;
  }

  bool failed() const { return failed_; }
  std::size_t position() const { return position_; }
  const std::string& problem() const { return problem_; }

 private:
  nlohmann::detail::json_sax_dom_parser<J> dom_;
  bool failed_ = false;
  std::size_t position_ = 0;
  std::string problem_;
};

}  // namespace

template <class J>
std::optional<J> ReadJson(std::string_view text, std::string* error) {
  J root;
  Reader<J> reader(root);
  bool ok = false;
  try {
    ok = J::sax_parse(text, &reader) && !reader.failed();
  } catch (const std::exception& e) {  // the builder's own limits; the place is unknown
    if (error) *error = "not valid JSON: " + Problem(e.what());
    return std::nullopt;
  }
  if (!ok) {
    if (error) {
      *error = "not valid JSON: " + Place(text, reader.position()) + ": " +
               (reader.failed() ? reader.problem() : std::string("unreadable"));
    }
    return std::nullopt;
  }
  return root;
}

template std::optional<nlohmann::ordered_json> ReadJson(std::string_view, std::string*);
template std::optional<nlohmann::json> ReadJson(std::string_view, std::string*);

std::vector<nlohmann::ordered_json> ReadJsonLines(std::string_view text, std::string_view file,
                                                  std::vector<std::string>* skipped) {
  std::vector<nlohmann::ordered_json> records;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    std::string error;
    if (auto record = ReadJson<nlohmann::ordered_json>(line, &error)) {
      records.push_back(std::move(*record));
    } else if (skipped) {
      skipped->push_back(std::string(file) + ": line " + std::to_string(number) +
                         ": skipped, not a whole record (" + error + ")");
    }
  }
  return records;
}

}  // namespace engine
