// ObjectHitEffect: a surface effect that the punch plays where its path crosses this object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

class ObjectHitEffect : public engine::Component {
 public:
  // Its object name must be one of the effect manager's templates.
  engine::Ref<engine::GameObject> _particleTemplate;

  // Plays the effect at `point` through Main's effect pool, turned so that the template's up
  // faces `normal`. Returns the instance, or null when there is none to play.
  engine::GameObject* Play(const engine::Vector3& point, const engine::Vector3& normal);

  static void Reflect(engine::TypeBuilder<ObjectHitEffect>& t);
};
