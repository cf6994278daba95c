// The device file given with --device.
#include "engine/platform/device_profile.h"
#include "fuzz/fuzz_support.h"

// Profile and error must exclude each other: equal flags mean the parser gave both or neither, and
// either stops the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::DeviceProfileParse r = engine::ParseDeviceProfile(fuzz::Text(data, size), engine::HeadlessDeviceProfile());
  if (r.profile.has_value() == !r.error.empty()) fuzz::Broken("a device file must give a profile or an error");
  return 0;
}
