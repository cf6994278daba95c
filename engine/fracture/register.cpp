/*
 * Makes FractureSettings known to the type registry under its content name.
 */
#include "engine/fracture/register.h"

#include "engine/core/type_builder.h"
#include "engine/fracture/fracture.h"

namespace engine {

void RegisterFractureTypes() { TypeRegistry::Global().RegisterRecord<FractureSettings>("FractureSettings"); }

}  // namespace engine
