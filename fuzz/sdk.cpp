// The settings of the simulated SDKs given with --sdk.
#include "fuzz/fuzz_support.h"
#include "services/sdk/sdk_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Orvane::HyperCasual::SdkSettings settings;
  const std::string error = Orvane::HyperCasual::ParseSdkSettings(fuzz::Text(data, size), "fuzz.json", settings);
  if (!error.empty() && error.find("fuzz.json") == std::string::npos) fuzz::Broken("an error does not name the file");
  return 0;
}
