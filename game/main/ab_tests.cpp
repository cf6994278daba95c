/*
 * Declares the tests with their possible values, then turns the assigned groups into the static
 * fields that the rest of the game reads without an AbTests object. levelTableNames must be filled
 * before OnCreateEntries runs, and FetchAssigned can be called again to overwrite the statics.
 */
#include "game/main/ab_tests.h"

#include "engine/core/debug.h"
#include "engine/core/serialize.h"
#include "engine/core/type_builder.h"
#include "services/system_service.h"

using Orvane::HyperCasual::AbTestEntry;

// Called from both RegisterMainTypes and OnCreateEntries, so it has to stay repeatable.
void AbTests::RegisterTypes() {
  engine::TypeRegistry::Global().RegisterEnum<Test>(
      "AbTests.Test", {{"LevelTable", Test::LevelTable},
                       {"Banner", Test::Banner},
                       {"LevelCompleteHideDuration", Test::LevelCompleteHideDuration},
                       {"UI_KillCount", Test::UI_KillCount},
                       {"Skin", Test::Skin},
                       {"Count", Test::Count}});
}

void AbTests::OnCreateEntries() {
  RegisterTypes();
  Set<Test>("LevelTable", levelTableNames);
  Set<Test>("Banner", {"on"});
  // ShouldShowLevelComplete compares these with the play time: "300" allows the overlay below 300
  // s, "-1" lifts the limit.
  Set<Test>("LevelCompleteHideDuration", {"300", "450", "600", "-1"});
  Set<Test>("UI_KillCount", {"NaguraHeader", "None"});
  Set<Test>("Skin", {"1", "2", "3", "4", "5", "6"});
}

const AbTestEntry* AbTests::Entry(const std::string& prefix) const {
  for (auto& [p, entry] : entries)
    if (p == prefix) return entry.get();
  return nullptr;
}

namespace {
UI_KillCountType ParseKillCountType(const std::string& name) {
  if (name == "CoinHeader") return UI_KillCountType::CoinHeader;
  if (name == "NaguraHeader") return UI_KillCountType::NaguraHeader;
  if (name == "SlotHeader") return UI_KillCountType::SlotHeader;
  if (name == "None") return UI_KillCountType::None;
  return UI_KillCountType::CoinHeader;  // a name that is no style: the enumeration's zero value
}
}  // namespace

void AbTests::FetchAssigned(Orvane::HyperCasual::SystemService& systemService) {
  const AbTestEntry* table = Entry("LevelTable");
  // The fallback is the first table name, or an empty string when there is no such entry or it has
  // no values.
  const std::string firstTable = table && !table->values.empty() ? table->values.front() : std::string();
  LevelTableName = systemService.GetTestGroupStringValue(table, firstTable);
  LevelCompleteHideDuration = systemService.GetTestGroupIntValue(Entry("LevelCompleteHideDuration"), 600);
  UI_KillCount = ParseKillCountType(systemService.GetTestGroupStringValue(Entry("UI_KillCount"), "None"));
  // The fallback 0 is outside the tested values 1 to 6 and leaves hand rewards off.
  Skin = systemService.GetTestGroupIntValue(Entry("Skin"), 0);
  engine::Debug::Log("[ABTests]\nLevelTableName: " + LevelTableName + "\nSkin :" + std::to_string(Skin) + "\n");
}
