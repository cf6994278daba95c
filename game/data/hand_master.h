// The hand catalogue: which hands exist and from which level each is offered, free or for a
// rewarded advertisement.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/resources.h"

// One catalogue entry. The hand template is "Hands/" + name.
struct HandMaster {
  std::string name;
  int freeLevel = -1;  // offered free once the level index passed it; -1: never free
  int adLevel = -1;    // offered for an advertisement once the level index passed it; -1: never

  // Both levels negative: every player owns it.
  bool isStartingHand() const { return freeLevel < 0 && adLevel < 0; }

  static void Reflect(engine::TypeBuilder<HandMaster>& t);
};

// The data asset "HandUnlockTables/HandUnlockOrderTable_{n}": a list of entries in catalogue order.
struct HandUnlockOrderData {
  std::vector<std::shared_ptr<HandMaster>> _hands;
  const std::vector<std::shared_ptr<HandMaster>>& hands() const { return _hands; }

  // Reads the table asset; false (with the problems logged) when it is missing or broken.
  static bool Load(engine::Resources& resources, int skin, HandUnlockOrderData& out);
  static std::string PathFor(int skin);
};

class MasterData {
 public:
  // The built-in catalogue.
  MasterData();
  // The table's entries in the table's order (the same entry objects).
  explicit MasterData(const HandUnlockOrderData& unlockOrderData);

  std::vector<std::shared_ptr<HandMaster>> hands;

  const HandMaster* Find(const std::string& name) const;

 private:
  void AddHand(std::string name, int freeLevel, int adLevel);
};

// The hand on offer after a level (transient).
struct RewardHandData {
  std::shared_ptr<HandMaster> handMaster;
  bool ad = false;  // true: for a rewarded advertisement; false: free
};

struct GameData {
  std::shared_ptr<RewardHandData> rewardData;
};

void RegisterGameDataTypes();
