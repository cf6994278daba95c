// The bodies lying on a belt and the push that carries them, shared by the belts of the kits.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/fwd.h"

namespace machines {

// Adds the other side's body of a solid contact (once); removes it when the contact ends.
void AddRider(std::vector<engine::Ref<engine::Rigidbody>>& riders, const engine::Collision& collision);
void RemoveRider(std::vector<engine::Ref<engine::Rigidbody>>& riders, const engine::Collision& collision);
// Forgets destroyed bodies, then accelerates every body moving slower than |targetSpeed| along
// `direction` by `acceleration` m/s² that way.
void PushRiders(std::vector<engine::Ref<engine::Rigidbody>>& riders, const engine::Vector3& direction,
                float targetSpeed, float acceleration);

}  // namespace machines
