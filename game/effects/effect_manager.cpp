/*
 * Plays effects by reusing inactive copies of templates. pools_ runs parallel to effectTemplates,
 * so one index from IndexOf serves both, and Init must run after the templates are set and before
 * anything is played. Activity is the only mark of a free copy: SetWorld activates one, and it can
 * be taken again once it is inactive.
 */
#include "game/effects/effect_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"

void EffectManager::Reflect(engine::TypeBuilder<EffectManager>& t) {
  t.Field("effectTemplates", &EffectManager::effectTemplates);
}

void EffectManager::Init() {
  pools_.clear();
  pools_.resize(effectTemplates.size());
}

int EffectManager::IndexOf(std::string_view name) const {
  // Empty template references are skipped but keep their index, so the pools stay aligned.
  for (std::size_t i = 0; i < effectTemplates.size(); ++i)
    if (const engine::GameObject* t = effectTemplates[i].get(); t && t->name() == name) return static_cast<int>(i);
  return -1;
}

engine::GameObject* EffectManager::Template(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : effectTemplates[static_cast<std::size_t>(i)].get();
}

const std::vector<engine::Ref<engine::GameObject>>* EffectManager::Pool(std::string_view name) const {
  const int i = IndexOf(name);
  // Before Init no pool exists.
  if (i < 0 || static_cast<std::size_t>(i) >= pools_.size()) return nullptr;
  return &pools_[static_cast<std::size_t>(i)];
}

engine::GameObject& EffectManager::NewInstance(int index) {
  // The index must have a template and a pool; callers make sure of this by checking Pool first.
  const engine::GameObject& templ = *effectTemplates[static_cast<std::size_t>(index)];
  engine::GameObject& copy = scene().Instantiate(templ, &transform(), false);
  copy.setName(templ.name());
  pools_[static_cast<std::size_t>(index)].emplace_back(copy);
  return copy;
}

void EffectManager::Reserve(std::string_view name, int count) {
  if (!Pool(name)) return;
  const int index = IndexOf(name);
  for (int i = 0; i < count; ++i) NewInstance(index).SetActive(false);
}

engine::GameObject* EffectManager::SetWorld(std::string_view name, const engine::Vector3& position) {
  const auto* pool = Pool(name);
  if (!pool) return nullptr;
  engine::GameObject* instance = nullptr;
  // Searches from the back and passes over copies that no longer exist.
  for (auto it = pool->rbegin(); it != pool->rend() && !instance; ++it)
    if (engine::GameObject* go = it->get(); go && !go->activeSelf()) instance = go;
  if (!instance) instance = &NewInstance(IndexOf(name));
  // The position is set before activation, so an effect that starts on becoming active starts in
  // the right place.
  instance->transform().setPosition(position);
  instance->SetActive(true);
  return instance;
}
