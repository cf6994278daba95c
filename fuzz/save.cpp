// The save decoder: user_data.txt read at start, as UserData::Load does it, new record and all.
// The first byte says what the rest is: odd, the file's bytes as they are; even, the record's text,
// which is scrambled here so the fuzzer works on the JSON inside.
#include "engine/core/file_io.h"
#include "engine/core/json_record.h"
#include "engine/core/player_prefs.h"
#include "fuzz/fuzz_support.h"
#include "game/data/user_data.h"
#include "services/hybrid_casual/local_save_data_utility.h"

using Orvane::HybridCasual::LocalSaveDataUtility;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    RegisterUserDataTypes();
    LocalSaveDataUtility::SetDirectory(fuzz::ScratchDir());
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  std::string bytes(fuzz::Text(data + 1, size - 1));
  if (data[0] % 2 == 0) bytes = LocalSaveDataUtility::Scramble(bytes, UserData::_key, 0x5eed);
  const auto file = fuzz::WriteScratch(UserData::_fileName, bytes);
  const auto kept = std::filesystem::path(file) += ".corrupt";

  engine::PlayerPrefs prefs(std::filesystem::path{});
  const UserData user = UserData::Load(prefs);

  // Whatever was read, the save on disk is now a record that reads back as the one in play, and
  // bytes that did not decode are kept aside unchanged.
  UserData reread;
  if (!LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, reread)) fuzz::Broken("the new save does not decode");
  if (engine::ToJson(reread) != engine::ToJson(user)) fuzz::Broken("the save differs from the record in play");
  if (user.level < 0) fuzz::Broken("a negative level is in play");
  if (const auto aside = engine::ReadFile(kept); aside && *aside != bytes) fuzz::Broken("the kept file differs from the input");
  fuzz::RemoveStartingWith(fuzz::ScratchDir(), UserData::_fileName);
  return 0;
}
