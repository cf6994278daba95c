/*
 * Plays a pooled hit effect on a struck surface, looking the effect up by the template's object
 * name.
 */
#include "game/effects/object_hit_effect.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "game/effects/effect_manager.h"
#include "game/main/main.h"

void ObjectHitEffect::Reflect(engine::TypeBuilder<ObjectHitEffect>& t) {
  t.Field("_particleTemplate", &ObjectHitEffect::_particleTemplate);
}

engine::GameObject* ObjectHitEffect::Play(const engine::Vector3& point, const engine::Vector3& normal) {
  const engine::GameObject* templ = _particleTemplate.get();
  EffectManager* effects = Main::instance ? Main::instance->effect.get() : nullptr;
  if (!templ || !effects) return nullptr;
  engine::GameObject* instance = effects->SetWorld(templ->name(), point);
  // The instance may come back null, so it is turned only if present. For a normal pointing
  // straight up the added turn is nil and the template's own rotation remains.
  if (instance)
    instance->transform().setRotation(templ->transform().rotation() *
                                      engine::Quat::FromToRotation(engine::kVectorUp, normal));
  return instance;
}
