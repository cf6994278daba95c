/*
 * Collects a game's A/B tests into slots addressed by index, converts drawn values to typed
 * settings and checks command-line overrides. CreateEntries clears the list and lets the subclass
 * fill it through Set, which looks the index up in an enumeration and hands over to Add.
 * ExtractActiveEntries then turns that list into the slots. CheckQaOverrides expects those slots,
 * so the entries have to be created before overrides are checked.
 */
#include "services/ab_test.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/reflection_types.h"

namespace Orvane::HyperCasual {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Drops one leading '+', which from_chars does not take.
std::string_view Unsigned(std::string_view s) {
  // A second sign keeps the plus in place, so "+-5" fails to parse instead of being read as -5. A
  // lone "+" is kept too and fails as well.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

}  // namespace

AbTestEntries AbTestsBase::CreateEntries() {
  entries.clear();
  OnCreateEntries();
  return ExtractActiveEntries(entries);
}

void AbTestsBase::Set(std::type_index enumType, const std::string& prefix, std::vector<std::string> values) {
  const engine::EnumInfo* info = engine::TypeRegistry::Global().FindEnum(enumType);
  const long long* member = info ? info->Find(prefix) : nullptr;
  if (!member) {
    engine::Debug::LogException("ArgumentException: no member named \"" + prefix + "\" in the test enumeration" +
                                    (info ? " " + info->name : std::string(" (not registered)")),
                                "AbTestsBase.Set");
    return;
  }
  Add(static_cast<int>(*member), prefix, std::move(values));
}

// Only a repeated prefix is refused here. Two tests that share an index both enter the list, and
// ExtractActiveEntries settles between them.
void AbTestsBase::Add(int index, const std::string& prefix, std::vector<std::string> values) {
  const bool repeated = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == prefix; });
  if (repeated) {
    engine::Debug::LogException("ArgumentException: the test \"" + prefix + "\" is set twice", "AbTestsBase.Set");
    return;
  }
  entries.emplace_back(prefix, std::make_shared<const AbTestEntry>(index, prefix, std::move(values)));
}

AbTestEntries AbTestsBase::ExtractActiveEntries(const std::vector<std::pair<std::string, AbTestEntryPtr>>& entries) {
  int maxIndex = -1;
  for (const auto& [prefix, entry] : entries)
    if (entry) maxIndex = std::max(maxIndex, entry->index);
  // Going back to -1 gives zero slots, and the loop below then skips every entry, because no index
  // is both at least 0 and at most -1.
  if (maxIndex >= 100) {
    engine::Debug::LogException("AB Test index over 100. BUG!", "AbTestsBase.ExtractActiveEntries");
    maxIndex = -1;
  }
  // Gaps in the numbering stay null: entries with indexes 0 and 3 give four slots, of which 1 and
  // 2 are empty. Code that walks the result has to test each slot.
  AbTestEntries slots(static_cast<std::size_t>(maxIndex + 1));
  for (const auto& [prefix, entry] : entries) {
    if (!entry || entry->index < 0 || entry->index > maxIndex) continue;
    AbTestEntryPtr& slot = slots[static_cast<std::size_t>(entry->index)];
    // An entry with fewer than 2 values holds its slot only until another entry with the same
    // index comes along. In the opposite order, such an entry meeting a real test is dropped
    // without a log.
    if (!slot || slot->values.size() < 2) {
      slot = entry;
    } else if (entry->values.size() >= 2) {
      engine::Debug::LogException("AB Test Index Duplication: " + std::to_string(entry->index) + ": " + slot->prefix +
                                      " and " + entry->prefix + " values:" + std::to_string(entry->values.size()),
                                  "AbTestsBase.ExtractActiveEntries");
    }
  }
  std::string text = "[Active AB Tests]";
  for (std::size_t i = 0; i < slots.size(); ++i)
    text += "\n" + std::to_string(i) + "\t" + (slots[i] ? slots[i]->prefix : std::string());
  engine::Debug::Log(text);
  return slots;
}

// The value is not trimmed, unlike in ToInt and ToFloat: "ON" gives true, but " on" gives the
// default.
bool ToBool(const std::optional<std::string>& value, bool defaultValue) {
  if (!value || value->empty()) return defaultValue;
  std::string lower = *value;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "on") return true;
  if (lower == "off") return false;
  return defaultValue;
}

int ToInt(const std::optional<std::string>& value, int defaultValue) {
  if (!value || value->empty()) return defaultValue;
  const std::string_view text = Unsigned(Trim(*value));
  int result = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), result);
  // The number must take up the whole trimmed text. " +12 " gives 12, while "12px" stops early and
  // "3000000000" does not fit an int, so both give the default.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return defaultValue;
  return result;
}

float ToFloat(const std::optional<std::string>& value, float defaultValue) {
  if (!value || value->empty()) return defaultValue;
  const std::string_view text = Unsigned(Trim(*value));
  float result = 0;
  // from_chars ignores the locale, so the decimal mark is a point everywhere: "1.5" parses, while
  // "1,5" stops at the comma and gives the default.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), result);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return defaultValue;
  return result;
}

std::string ParseAbOverride(std::string_view text, AbOverride& out) {
  // The first '=' splits the text, so "A=b=c" gives the prefix "A" and the value "b=c". On an
  // error, out keeps what it held.
  const auto eq = text.find('=');
  if (eq == std::string_view::npos || eq == 0 || eq + 1 == text.size())
    return "--ab expects PREFIX=VALUE, got \"" + std::string(text) + "\"";
  out.prefix = std::string(text.substr(0, eq));
  out.value = std::string(text.substr(eq + 1));
  return {};
}

// Reports the first override that fails and looks no further; an empty string means that all
// passed. Prefix and value are compared exactly, case included.
std::string CheckQaOverrides(const AbTestEntries& activeEntries, const std::vector<AbOverride>& overrides) {
  for (const AbOverride& o : overrides) {
    auto it = std::find_if(activeEntries.begin(), activeEntries.end(),
                           [&](const AbTestEntryPtr& e) { return e && e->prefix == o.prefix; });
    if (it == activeEntries.end()) {
      std::string offered;
      for (const AbTestEntryPtr& e : activeEntries)
        if (e) offered += (offered.empty() ? "" : ", ") + e->prefix;
      return "--ab " + o.prefix + "=" + o.value + ": no active test \"" + o.prefix + "\" (tests: " +
             (offered.empty() ? "none" : offered) + ")";
    }
    const auto& values = (*it)->values;
    if (std::find(values.begin(), values.end(), o.value) == values.end()) {
      std::string offered;
      for (const std::string& v : values) offered += (offered.empty() ? "" : ", ") + v;
      return "--ab " + o.prefix + "=" + o.value + ": the test \"" + o.prefix + "\" offers no value \"" + o.value +
             "\" (values: " + offered + ")";
    }
  }
  return {};
}

}  // namespace Orvane::HyperCasual
