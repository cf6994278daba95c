// The preference store: prefs.json as read at start.
#include "engine/core/file_io.h"
#include "engine/core/player_prefs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  const auto file = fuzz::WriteScratch("prefs.json", bytes);
  const auto kept = std::filesystem::path(file) += ".corrupt";
  {
    engine::PlayerPrefs prefs(file);
    if (const auto aside = engine::ReadFile(kept)) {
      // Refused: the player's bytes are kept as they were.
      if (*aside != bytes) fuzz::Broken("the kept file differs from the input");
    } else {
      // Accepted: what is saved reads back and saves again to the same text.
      if (!prefs.Save()) fuzz::Broken("an accepted store cannot be saved");
      const auto first = engine::ReadFile(file);
      engine::PlayerPrefs again(file);
      if (engine::ReadFile(kept)) fuzz::Broken("a saved store does not read back");
      if (!again.Save() || engine::ReadFile(file) != first) fuzz::Broken("a saved store changes when saved again");
    }
  }
  fuzz::RemoveStartingWith(fuzz::ScratchDir(), "prefs.json");
  return 0;
}
