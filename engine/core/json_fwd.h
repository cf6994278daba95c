// The JSON document type by name only, for headers whose functions take or return one (parsers,
// loaders). Its body, nlohmann/json.hpp, is for .cpp files: no header that declares a component
// includes this one either.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::ordered_json;
struct ReadContext;

}  // namespace engine
