// Reading JSON that comes from outside: saved files, settings files, flags, content. Every
// problem the parser can meet, a syntax error or a number too large for a double ("1e400"), comes
// back as a message with its line and column; nothing is thrown.
//
// For .cpp files only: component headers keep the JSON library out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The document in `text` (a leading UTF-8 byte-order mark is skipped), or nullopt with `error`
// (if given) set to "not valid JSON: line L, column C: problem". Defined for nlohmann::ordered_json
// and nlohmann::json.
template <class J = nlohmann::ordered_json>
std::optional<J> ReadJson(std::string_view text, std::string* error = nullptr);

extern template std::optional<nlohmann::ordered_json> ReadJson(std::string_view, std::string*);
extern template std::optional<nlohmann::json> ReadJson(std::string_view, std::string*);

// The records of a JSON-lines text (one JSON value a line; blank lines are no records). A line
// that does not read, as the last line of a write a full disk or a kill cut short, is skipped and
// named in `skipped` (if given): "FILE: line N: skipped, not a whole record (not valid JSON: ...)".
std::vector<nlohmann::ordered_json> ReadJsonLines(std::string_view text, std::string_view file,
                                                  std::vector<std::string>* skipped = nullptr);

}  // namespace engine
