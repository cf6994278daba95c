#include "engine/input/register.h"

namespace engine {

void RegisterInputTypes() {}

}  // namespace engine
