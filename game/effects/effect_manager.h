// EffectManager: pooled effects played by name at world points. An effect is addressed by its
// template's object name; instances live under the manager's object and are free once inactive
// (each effect template deactivates its own object when it has finished playing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

// The spark a punch leaves where it lands, on an enemy or a prop.
inline constexpr const char* kHitEffect = "HitEffect_A";

class EffectManager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> effectTemplates;

  // One empty pool per template, in template order. Called once at start; again empties the pools.
  void Init();
  // Creates `count` inactive instances of the named effect; nothing for an unknown name.
  void Reserve(std::string_view name, int count);
  // Plays the named effect at a world point (rotation unchanged): the last free instance in pool
  // order, or a new one when all are playing (pools grow without limit). Null for an unknown name.
  engine::GameObject* SetWorld(std::string_view name, const engine::Vector3& position);

  // The instances of the named effect, or null for an unknown name.
  const std::vector<engine::Ref<engine::GameObject>>* Pool(std::string_view name) const;
  // The first template with that name, or null.
  engine::GameObject* Template(std::string_view name) const;

  static void Reflect(engine::TypeBuilder<EffectManager>& t);

 private:
  int IndexOf(std::string_view name) const;
  engine::GameObject& NewInstance(int index);

  std::vector<std::vector<engine::Ref<engine::GameObject>>> pools_;
};
