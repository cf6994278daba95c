/*
 * Supplies the list of hands, either from the fixed entries in the default constructor or from a
 * JSON table chosen by number. Load turns the table into shared entries, and a MasterData built
 * from it holds the same objects, so a change to an entry shows in both.
 */
#include "game/data/hand_master.h"

#include "engine/core/debug.h"
#include "engine/core/json_asset.h"
#include "engine/core/type_builder.h"

namespace {
// The table asset's JSON: {"hands": [{"name": ..., "freeLevel": ..., "adLevel": ...}, ...]}.
struct UnlockTableFile {
  std::vector<HandMaster> hands;
  static void Reflect(engine::TypeBuilder<UnlockTableFile>& t) { t.Field("hands", &UnlockTableFile::hands); }
};
}  // namespace

void RegisterGameDataTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterRecord<HandMaster>("HandMaster");
  r.RegisterRecord<UnlockTableFile>("HandUnlockOrderTable");
}

std::string HandUnlockOrderData::PathFor(int skin) { return "HandUnlockTables/HandUnlockOrderTable_" + std::to_string(skin); }

bool HandUnlockOrderData::Load(engine::Resources& resources, int skin, HandUnlockOrderData& out) {
  auto asset = resources.Load<engine::JsonAsset>(PathFor(skin));
  if (!asset) return false;
  UnlockTableFile file;
  std::vector<std::string> errors;
  if (!asset->ToRecord(file, &errors)) {
    for (auto& e : errors) engine::Debug::LogError(e);
    return false;
  }
  // The output is cleared only after the table has been read, so a failed load leaves its earlier
  // entries untouched.
  out._hands.clear();
  for (auto& h : file.hands) out._hands.push_back(std::make_shared<HandMaster>(h));
  return true;
}

MasterData::MasterData() {
  // Negative on both levels, which makes this the starting hand.
  AddHand("HandPunch", -1, -1);
  // The level must be passed, not just reached: with 50 this hand is first on offer at level index
  // 51.
  AddHand("HandToy", -1, 50);
  AddHand("HandCat", -1, 100);
  AddHand("HandSpike", -1, 150);
  AddHand("HandGorilla", -1, 200);
  AddHand("HandKnuckle", -1, 250);
  AddHand("HandBoxer", -1, 300);
  AddHand("HandSuperman", -1, 350);
  AddHand("HandDevil", -1, 400);
  AddHand("HandPoop", -1, 450);
  AddHand("HandTattoo", -1, 500);
}

MasterData::MasterData(const HandUnlockOrderData& unlockOrderData) : hands(unlockOrderData.hands()) {}

void MasterData::AddHand(std::string name, int freeLevel, int adLevel) {
  hands.push_back(std::make_shared<HandMaster>(HandMaster{std::move(name), freeLevel, adLevel}));
}

// The first match in catalogue order wins. The pointer belongs to the catalogue entry and must not
// outlive it.
const HandMaster* MasterData::Find(const std::string& name) const {
  for (auto& h : hands)
    if (h->name == name) return h.get();
  return nullptr;
}

void HandMaster::Reflect(engine::TypeBuilder<HandMaster>& t) {
  t.Field("name", &HandMaster::name).Field("freeLevel", &HandMaster::freeLevel).Field("adLevel", &HandMaster::adLevel);
}
