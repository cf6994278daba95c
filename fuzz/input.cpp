// The scripted input given with --input.
#include "engine/input/scripted_input.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The name given here is the one the first error must contain when parsing fails.
  const engine::InputScriptResult r = engine::ParseInputScript(fuzz::Text(data, size), "fuzz.json");
  if (r.ok()) {
    // Equal flags mean an entry has both frame and time, or neither.
    for (const engine::InputScriptEntry& e : r.script.entries)
      if (e.frame.has_value() == e.time.has_value()) fuzz::Broken("an entry needs exactly one of frame and time");
  } else if (r.errors.front().find("fuzz.json") == std::string::npos) {
    fuzz::Broken("an error does not name the file");
  }
  return 0;
}
