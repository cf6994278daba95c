/*
 * Flattens four lists of loosely typed references into one list of renderers, converting each
 * entry to the type its list stands for. Entries that yield no renderer are dropped, so the result
 * can be shorter than the inputs.
 */
#include "vfx/lights/effect_targets.h"

#include "engine/core/field_check.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "vfx/face/eyes.h"

std::vector<engine::Ref<engine::Renderer>> CollectEffectTargets(
    const std::vector<engine::Ref<engine::Object>>& skinnedMeshRenderers,
    const std::vector<engine::Ref<engine::Object>>& meshRenderers, const std::vector<engine::Ref<engine::Object>>& enemies,
    const std::vector<engine::Ref<engine::Object>>& eyeCaches) {
  std::vector<engine::Ref<engine::Renderer>> out;
  // The single null filter for every source below. It does not look for duplicates: a renderer
  // reached through two lists appears twice in the result.
  auto add = [&](engine::Renderer* r) {
    if (r) out.emplace_back(*r);
  };
  for (const auto& r : skinnedMeshRenderers) add(engine::As<engine::SkinnedMeshRenderer>(r));
  for (const auto& r : meshRenderers) add(engine::As<engine::Renderer>(r));
  for (const auto& e : enemies)
    if (const Enemy* enemy = engine::As<Enemy>(e)) add(enemy->Mesh());
  for (const auto& c : eyeCaches)
    if (const EnemyEyeRenderersCache* cache = engine::As<EnemyEyeRenderersCache>(c)) {
      add(cache->LeftEyeWhiteRenderer());
      add(cache->LeftEyeBlackRenderer());
      add(cache->RightEyeWhiteRenderer());
      add(cache->RightEyeBlackRenderer());
    }
  return out;
}
