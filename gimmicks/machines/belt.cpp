/*
 * Keeps a caller's list of the bodies touching a belt and pushes them along. Contact start and end
 * edit the list, and the push reads it and drops destroyed bodies first, so its loop can use each
 * reference without a null test.
 */
#include "gimmicks/machines/belt.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"

namespace machines {

void AddRider(std::vector<engine::Ref<engine::Rigidbody>>& riders, const engine::Collision& collision) {
  engine::Rigidbody* body = collision.rigidbody;
  if (!body) return;
  for (const auto& r : riders)
    if (r.get() == body) return;
  riders.emplace_back(*body);
}

void RemoveRider(std::vector<engine::Ref<engine::Rigidbody>>& riders, const engine::Collision& collision) {
  engine::Rigidbody* body = collision.rigidbody;
  std::erase_if(riders, [body](const engine::Ref<engine::Rigidbody>& r) { return !r || r.get() == body; });
}

void PushRiders(std::vector<engine::Ref<engine::Rigidbody>>& riders, const engine::Vector3& direction,
                float targetSpeed, float acceleration) {
  std::erase_if(riders, [](const engine::Ref<engine::Rigidbody>& r) { return !r; });
  // With a targetSpeed of -3 the limit is 3: a body doing 2 along `direction` is pushed, one doing
  // 3 is not. The sign never reverses the push; `direction` alone sets the way.
  const float target = std::abs(targetSpeed);
  for (const auto& ref : riders) {
    engine::Rigidbody* body = ref.get();
    if (engine::Vec3::Dot(body->velocity(), direction) < target)
      body->AddForce(direction * acceleration, engine::ForceMode::Acceleration);
  }
}

}  // namespace machines
