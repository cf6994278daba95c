// SystemService: the A/B group store, its getters and the QA overrides.
#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

// Draws a group for each non-null entry in list order, then marks the save as assigned and stores
// it. saveData_ must already exist, as it is not checked here.
void SystemService::InitializeAbTests() {
  for (const AbTestEntryPtr& entry : abTestEntries_)
    if (entry) InitializeAbTest(*entry);
  saveData_->testGroupAssigned = true;
  Save();
}

// Pads the list with empty strings up to the entry's index, then appends "prefix_value". On an
// empty list, index 3 leaves slots 0 to 2 empty and puts the value in slot 3. Entries must
// therefore come in ascending index order for each value to land in its own slot.
void SystemService::InitializeAbTest(const AbTestEntry& entry) {
  // No slot is written for such an entry. If a later entry pads over it, the empty string there
  // fails the prefix check and the getters use their defaults.
  if (entry.values.empty()) {
    engine::Debug::LogError("SystemService.InitializeAbTest(): Entry has no value. index=" + std::to_string(entry.index) +
                            " prefix=" + entry.prefix);
    return;
  }
  auto& list = saveData_->testGroupValues;
  while (list.size() < static_cast<std::size_t>(std::max(entry.index, 0))) list.emplace_back();
  // r indexes values directly, so the draw has to stay below values.size().
  const int r = scene().random().Range(0, static_cast<int>(entry.values.size()));
  list.push_back(entry.prefix + "_" + entry.values[static_cast<std::size_t>(r)]);
}

void SystemService::ResetAbTests() {
  if (!saveData_) return;
  // InitializeAbTest appends, so without this clear the new draws would land behind the old ones.
  // QA overrides are stored in the same list and go with it.
  saveData_->testGroupValues.clear();
  InitializeAbTests();
  // Called after the save, so a listener that reads the groups gets the new ones.
  if (OnResetAbTests) OnResetAbTests();
}

// Overwrites drawn groups in the saved list itself. The value is not checked against the entry's
// values, and of two overrides with the same prefix the later one wins.
void SystemService::ApplyQaOverrides() {
  if (qaOverrides_.empty()) return;
  auto& list = saveData_->testGroupValues;
  for (const AbOverride& o : qaOverrides_) {
    auto it = std::find_if(abTestEntries_.begin(), abTestEntries_.end(),
                           [&](const AbTestEntryPtr& e) { return e && e->prefix == o.prefix; });
    if (it == abTestEntries_.end()) {
      engine::Debug::LogError("QA override " + o.prefix + "=" + o.value + " ignored: no active test \"" + o.prefix + "\"");
      continue;
    }
    const auto index = static_cast<std::size_t>((*it)->index);
    // Grows the list when the group was never drawn: index 3 on a list of one resizes it to four,
    // with empty strings between.
    if (list.size() <= index) list.resize(index + 1);
    list[index] = o.prefix + "_" + o.value;
    engine::Debug::Log("QA override: test group " + std::to_string(index) + " set to " + list[index]);
  }
  Save();
}

// Gives nullopt without save data or for an index outside the list. A padded slot counts as
// present and gives an empty string.
std::optional<std::string> SystemService::GetTestGroupRawValue(int index) const {
  if (!saveData_ || index < 0 || static_cast<std::size_t>(index) >= saveData_->testGroupValues.size()) return std::nullopt;
  return saveData_->testGroupValues[static_cast<std::size_t>(index)];
}

bool SystemService::TryGetTestGroupStringValue(std::optional<std::string>& value, int index, std::string_view prefix) const {
  // Reset first, so a failed call never leaves the caller's earlier value behind.
  value.reset();
  const auto raw = GetTestGroupRawValue(index);
  // The size test comes first because it keeps the read at prefix.size() in range. The underscore
  // test stops a prefix from matching a longer name: "Skin" accepts "Skin_2" and gives "2", but
  // refuses "Skins_2".
  if (!raw || raw->size() < prefix.size() + 1 || raw->compare(0, prefix.size(), prefix) != 0 || (*raw)[prefix.size()] != '_')
    return false;
  value = raw->substr(prefix.size() + 1);
  return true;
}

// Tells only that the slot carries this entry's prefix; the value may be one that is not in
// entry.values.
bool SystemService::HasTestGroupValue(const AbTestEntry& entry) const {
  std::optional<std::string> value;
  return TryGetTestGroupStringValue(value, entry.index, entry.prefix);
}

std::string SystemService::GetTestGroupStringValue(int index, std::string_view prefix, std::string defaultValue) const {
  std::optional<std::string> value;
  return TryGetTestGroupStringValue(value, index, prefix) ? *value : defaultValue;
}

// An entry without values falls back to "" rather than reading past its list.
std::string SystemService::GetTestGroupStringValue(const AbTestEntry& entry) const {
  return GetTestGroupStringValue(entry.index, entry.prefix, entry.values.empty() ? std::string() : entry.values.front());
}

// A null entry gives defaultValue. Unlike the reference overload, this one does not fall back to
// the entry's first value.
std::string SystemService::GetTestGroupStringValue(const AbTestEntry* entry, std::string defaultValue) const {
  return entry ? GetTestGroupStringValue(entry->index, entry->prefix, std::move(defaultValue)) : defaultValue;
}

namespace {
// Turns the out-parameter into a return value, so the typed getters can pass "no group" on to the
// converter as nullopt together with their default.
std::optional<std::string> Drawn(const SystemService& s, int index, std::string_view prefix) {
  std::optional<std::string> value;
  s.TryGetTestGroupStringValue(value, index, prefix);
  return value;
}
}  // namespace

bool SystemService::GetTestGroupBoolValue(int index, std::string_view prefix, bool defaultValue) const {
  return ToBool(Drawn(*this, index, prefix), defaultValue);
}
// Without a matching group the text converted is the entry's first value, so that value acts as
// the default here. The int and float overloads for a reference work alike.
bool SystemService::GetTestGroupBoolValue(const AbTestEntry& entry) const {
  return ToBool(GetTestGroupStringValue(entry), false);
}
bool SystemService::GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const {
  return entry ? ToBool(Drawn(*this, entry->index, entry->prefix), defaultValue) : defaultValue;
}

int SystemService::GetTestGroupIntValue(int index, std::string_view prefix, int defaultValue) const {
  return ToInt(Drawn(*this, index, prefix), defaultValue);
}
int SystemService::GetTestGroupIntValue(const AbTestEntry& entry) const {
  return ToInt(GetTestGroupStringValue(entry), 0);
}
int SystemService::GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const {
  return entry ? ToInt(Drawn(*this, entry->index, entry->prefix), defaultValue) : defaultValue;
}

float SystemService::GetTestGroupFloatValue(int index, std::string_view prefix, float defaultValue) const {
  return ToFloat(Drawn(*this, index, prefix), defaultValue);
}
float SystemService::GetTestGroupFloatValue(const AbTestEntry& entry) const {
  return ToFloat(GetTestGroupStringValue(entry), 0);
}
float SystemService::GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const {
  return entry ? ToFloat(Drawn(*this, entry->index, entry->prefix), defaultValue) : defaultValue;
}

}  // namespace Orvane::HyperCasual
