// The A/B test framework's entries: a game declares its tests in a subclass of AbTestsBase; the
// system service draws one value per active test on the first launch and keeps the draws in its
// save record (system_service.h has the getters).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/debug.h"

namespace Orvane::HyperCasual {

class SystemService;

struct AbTestEntry {
  int index = 0;                    // position of the draw in the stored list; 0 to 99
  std::string prefix;               // the test's name and the prefix of its stored draw
  std::vector<std::string> values;  // candidates; the first is the control value

  AbTestEntry() = default;
  AbTestEntry(int index, std::string prefix, std::vector<std::string> values)
      : index(index), prefix(std::move(prefix)), values(std::move(values)) {}
  // The values "on" and "off".
  static AbTestEntry CreateBool(int index, std::string prefix) { return {index, std::move(prefix), {"on", "off"}}; }
};

// Entries are shared between the test list and the service; an empty slot is null.
using AbTestEntryPtr = std::shared_ptr<const AbTestEntry>;
using AbTestEntries = std::vector<AbTestEntryPtr>;

class AbTestsBase {
 public:
  virtual ~AbTestsBase() = default;

  // The game's banner switch, read by the ad service; set from the "Banner" test at start-up.
  // Process-wide, like the game's other test values.
  static inline bool Banner = true;

  // The subclass reads its drawn values into its own settings.
  virtual void FetchAssigned(SystemService& systemService) = 0;

  // Creates the entries anew (OnCreateEntries) and returns the active ones in index order, empty
  // slots included.
  AbTestEntries CreateEntries();

  // Slot i holds the entry with index i. An index of 100 or more anywhere disables every test; of
  // two real tests (2 or more values) on one index the first wins; both are logged as exceptions.
  static AbTestEntries ExtractActiveEntries(const std::vector<std::pair<std::string, AbTestEntryPtr>>& entries);

 protected:
  // The subclass declares its tests by calling Set.
  virtual void OnCreateEntries() = 0;

  // Adds a test whose index is the value of the member of TEnum named `prefix` (TEnum must be
  // registered with the engine's type registry). An unknown or repeated prefix is logged as an
  // exception and the test is left out.
  template <class TEnum>
  void Set(const std::string& prefix, std::vector<std::string> values) {
    Set(std::type_index(typeid(TEnum)), prefix, std::move(values));
  }
  void Set(std::type_index enumType, const std::string& prefix, std::vector<std::string> values);
  // The same with the index given.
  void Add(int index, const std::string& prefix, std::vector<std::string> values);

  // Prefix -> entry, in the order the tests were set.
  std::vector<std::pair<std::string, AbTestEntryPtr>> entries;
};

// Conversions of drawn values.
// Absent or empty -> default; lower-cased "on" -> true, "off" -> false; anything else -> default.
bool ToBool(const std::optional<std::string>& value, bool defaultValue);
// Absent, empty or unparsable -> default; else a decimal 32-bit integer (surrounding spaces and
// a sign allowed).
int ToInt(const std::optional<std::string>& value, int defaultValue);
float ToFloat(const std::optional<std::string>& value, float defaultValue);

// A QA override from the command line: PREFIX=VALUE.
struct AbOverride {
  std::string prefix;
  std::string value;
};
// Reads "PREFIX=VALUE"; a usage error (naming the text) when either side is empty or '=' missing.
std::string ParseAbOverride(std::string_view text, AbOverride& out);
// A usage error when an override names a prefix or a value that the active entries do not offer.
std::string CheckQaOverrides(const AbTestEntries& activeEntries, const std::vector<AbOverride>& overrides);

}  // namespace Orvane::HyperCasual
