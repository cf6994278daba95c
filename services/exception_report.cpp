/*
 * Cuts a stack trace into at most eight pieces, turns the message and those pieces into string
 * parameters, and renders such a list as log text. ExceptionParameters calls SplitStackTrace, and
 * ExceptionLogText relies on the order it produces, message first.
 */
#include "services/exception_report.h"

namespace Orvane::HyperCasual {

std::vector<std::string> SplitStackTrace(std::string_view trace) {
  constexpr std::size_t kMaxPieces = 8;
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < trace.size()) {
    if (trace[i] == '\n') {
      ++i;
      continue;
    }
    if (pieces.size() == kMaxPieces - 1) {
      // The rest, unless it holds just this one line (then it is a piece like the others).
      std::string_view rest = trace.substr(i);
      const auto end = rest.find('\n');
      // Line feeds at the very end don't count as more lines, so they are cut off a final single
      // line.
      const bool moreLines = end != std::string_view::npos && rest.find_first_not_of('\n', end) != std::string_view::npos;
      pieces.emplace_back(moreLines ? rest : rest.substr(0, end));
      break;
    }
    const std::size_t end = std::min(trace.find('\n', i), trace.size());
    pieces.emplace_back(trace.substr(i, end - i));
    // Stops on the line feed itself; the branch above skips it, along with blank lines.
    i = end;
  }
  return pieces;
}

std::vector<Analytics::Param> ExceptionParameters(std::string_view message, std::string_view stackTrace) {
  std::vector<Analytics::Param> params;
  params.emplace_back("message", message);
  const auto pieces = SplitStackTrace(stackTrace);
  for (std::size_t k = 0; k < pieces.size(); ++k)
    params.emplace_back("trace" + std::to_string(k + 1), std::string_view(pieces[k]));
  return params;
}

std::string ExceptionLogText(const std::vector<Analytics::Param>& parameters) {
  if (parameters.empty()) return {};
  std::string text = "Send Error to Firebase: " + parameters.front().StringValue + "\n";
  for (std::size_t k = 1; k < parameters.size(); ++k)
    text += "\t" + parameters[k].CustomName + ": " + parameters[k].StringValue + "\n";
  return text;
}

}  // namespace Orvane::HyperCasual
