/*
 * Keeps the player's record across runs in a file written and read with _key. Load always ends
 * with a usable, saved record, whether read from disk or newly made. Validate then fits the hand
 * lists to a catalogue in memory, and a later Save stores the result. SetKey must come before the
 * first Load, since loading and saving both use the key.
 */
#include "game/data/user_data.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/debug.h"
#include "engine/core/serialize.h"
#include "engine/core/type_builder.h"
#include "services/hybrid_casual/local_save_data_utility.h"

using Orvane::HybridCasual::LocalSaveDataUtility;

// Overwritten from config/build.json at start; this value is only the fallback of tests.
std::vector<std::uint8_t> UserData::_key = {'s', 't', 'r', 'e', 't', 'c', 'h', 'y'};

void RegisterUserDataTypes() { engine::TypeRegistry::Global().RegisterRecord<UserData>("UserData"); }

bool UserData::SetKey(const std::string& text) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; })) {
    engine::Debug::LogError("save_key must be 8 printable ASCII characters");
    return false;
  }
  _key.assign(text.begin(), text.end());
  return true;
}

UserData UserData::Load(engine::PlayerPrefs& prefs) {
  RegisterUserDataTypes();
  UserData user;
  const bool existed = LocalSaveDataUtility::Exists(_fileName);
  const bool loaded = LocalSaveDataUtility::TryLoad(_fileName, _key, user);
  // A file below the minimum version is treated like an unreadable one: with a minimum of 1,
  // version 0 starts afresh.
  if (!loaded || user.version < _minVersion) {
    // The unreadable or outdated file is kept beside the new one instead of being overwritten.
    if (existed) LocalSaveDataUtility::KeepAside(_fileName);
    // Drops whatever the rejected file put into the record, so that just the old preferences below
    // can carry over.
    user = UserData{};
    if (engine::Debug::isDevelopment()) engine::Debug::Log("[UserData.Load] UserDataを新規作成します");
    bool prefsChanged = false;
    if (prefs.HasKey("levelIndex")) {
      user.level = prefs.GetInt("levelIndex");
      prefs.DeleteKey("levelIndex");
      prefsChanged = true;
    }
    if (prefs.HasKey("killCount")) {
      user.killCount = prefs.GetInt("killCount");
      prefs.DeleteKey("killCount");
      prefsChanged = true;
    }
    if (prefsChanged) prefs.Save();
  }
  // The level is used as an index, so a negative value from either source becomes 0.
  if (user.level < 0) user.level = 0;
  user.Save();
  return user;
}

// Unknown names go, missing starting hands are appended and repeats are dropped, keeping
// first-seen order. With HandPunch as the starting hand, {HandToy, Gone, HandToy} becomes
// {HandToy, HandPunch}, and a worn "Gone" becomes HandToy.
void UserData::Validate(const MasterData& master) {
  std::vector<std::string> owned;
  for (const std::string& n : handNames)
    if (master.Find(n)) owned.push_back(n);
  for (const auto& h : master.hands)
    if (h->isStartingHand() && std::find(owned.begin(), owned.end(), h->name) == owned.end()) owned.push_back(h->name);
  std::unordered_set<std::string> seen;
  handNames.clear();
  for (auto& n : owned)
    if (seen.insert(n).second) handNames.push_back(n);
  if ((handName.empty() || !master.Find(handName)) && !handNames.empty()) handName = handNames[0];
}

void UserData::Save() const { LocalSaveDataUtility::Save(*this, _fileName, _key); }
void UserData::Delete() const { LocalSaveDataUtility::Delete(_fileName); }

void UserData::ClearLevel() {
  ++level;
  Save();
}

// The level index stays as it is, so the same level comes next; other changed fields are stored.
void UserData::FailLevel() const { Save(); }

void UserData::Reflect(engine::TypeBuilder<UserData>& t) {
  t.Field("handName", &UserData::handName)
      .Field("level", &UserData::level)
      .Field("version", &UserData::version)
      .Field("killCount", &UserData::killCount)
      .Field("handNames", &UserData::handNames)
      .Field("skippedHandNames", &UserData::skippedHandNames);
}
