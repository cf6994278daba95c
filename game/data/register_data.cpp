/*
 * Forwards to the two registration functions, catalogue first, then user data.
 */
#include "game/data/register_data.h"

#include "engine/core/type_builder.h"
#include "game/data/hand_master.h"
#include "game/data/user_data.h"

void RegisterDataTypes() {
  RegisterGameDataTypes();
  RegisterUserDataTypes();
}
