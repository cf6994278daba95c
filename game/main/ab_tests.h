// AbTests: the game's A/B tests on the app services' framework, and the values the rest of the
// game reads once the groups are assigned.
#pragma once

#include <string>
#include <vector>

#include "game/hud/kill_count_type.h"
#include "services/ab_test.h"

class AbTests : public Orvane::HyperCasual::AbTestsBase {
 public:
  // Each test's index in the framework; 5 is unused.
  enum class Test { LevelTable = 0, Banner = 1, LevelCompleteHideDuration = 2, UI_KillCount = 3, Skin = 4, Count = 6 };

  // Names of the level tables, set by Main before the entries are built.
  std::vector<std::string> levelTableNames;

  static inline std::string LevelTableName;
  static inline double LevelCompleteHideDuration = 0;  // seconds; negative: the overlay is always shown
  static inline UI_KillCountType UI_KillCount = UI_KillCountType::CoinHeader;
  static inline float ShakeDuration = 0.8f;  // fixed, not tested
  static inline float ShakePower = 0.25f;    // fixed, not tested
  static inline int Skin = 0;                // 0: no hand rewards and no select-hand button

  void FetchAssigned(Orvane::HyperCasual::SystemService& systemService) override;

  // Registers the Test enumeration the entries are keyed by.
  static void RegisterTypes();

 protected:
  void OnCreateEntries() override;

 private:
  const Orvane::HyperCasual::AbTestEntry* Entry(const std::string& prefix) const;
};
