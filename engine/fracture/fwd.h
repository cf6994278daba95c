// Names of the fracture module's types, for headers that only pass them around.
#pragma once

namespace engine {

class FracturePool;
struct FractureSettings;

}  // namespace engine
