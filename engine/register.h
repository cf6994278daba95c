// Registers every engine module's component and record types: the one place they are listed.
#pragma once

namespace engine {

void RegisterEngineTypes();

}  // namespace engine
