#include "gimmicks/machines/break.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/collider.h"

// No fields: what breaks it is the tag of what strikes it.
void Break::Reflect(engine::TypeBuilder<Break>&) {}

void Break::OnCollisionEnter(const engine::Collision& collision) {
  const engine::GameObject* other = collision.gameObject;
  if (!other && collision.collider) other = &collision.collider->gameObject();
  if (!other || !other->CompareTag(kPlayerTag)) return;
  // Shatter hides the object, so a second contact in the same step finds it inactive and is ignored.
  engine::FracturePool::Of(scene()).Shatter(gameObject());
}
