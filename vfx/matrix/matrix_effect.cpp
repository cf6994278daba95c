/*
 * Turns a fixed colour or a point in time into one RGB value and writes it to the materials of a
 * list of renderers. Awake builds that list from the scenery, the enemies and the eye caches, and
 * Start marks the time from which the hue cycle counts. UpdateColor then runs every frame and can
 * also be called by its reflected name. If the field check in Awake fails, the three lifecycle
 * methods do nothing more.
 */
#include "vfx/matrix/matrix_effect.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "vfx/face/eyes.h"
#include "vfx/lights/effect_targets.h"
#include "vfx/face/hand_material_replacer.h"

engine::Color HsvToRgb(float hue, float saturation, float value) {
  // Subtracting the floor wraps any hue into one turn, negatives included: -0.25 becomes 0.75, so
  // h is 4.5 and the sector is 4. A tiny negative hue can round up to exactly 1, giving h = 6, and
  // the modulo sends that back to sector 0.
  const float h = (hue - std::floor(hue)) * 6;
  const int sector = static_cast<int>(h) % 6;
  const float f = h - std::floor(h);
  // For hue 0.25 with saturation and value 1, h is 1.5, so f is 0.5, p is 0 and q is 0.5; sector 1
  // then returns (0.5, 1, 0).
  const float p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0: return {value, t, p, 1};
    case 1: return {q, value, p, 1};
    case 2: return {p, value, t, 1};
    case 3: return {p, q, value, 1};
    case 4: return {t, p, value, 1};
    default: return {value, p, q, 1};
  }
}

void MatrixEffectVisualManager::Reflect(engine::TypeBuilder<MatrixEffectVisualManager>& t) {
  t.Field("screenColor", &MatrixEffectVisualManager::screenColor)
      .Field("autoTransitionHSVEnabled", &MatrixEffectVisualManager::autoTransitionHSVEnabled)
      .Field("transitionInitialHue", &MatrixEffectVisualManager::transitionInitialHue)
      .Field("transitionHueSpeed", &MatrixEffectVisualManager::transitionHueSpeed)
      .Field("transitionSaturation", &MatrixEffectVisualManager::transitionSaturation)
      .Field("transitionValue", &MatrixEffectVisualManager::transitionValue)
      .Field("handMaterialReplacer", &MatrixEffectVisualManager::handMaterialReplacer)
      .Field("enemies", &MatrixEffectVisualManager::enemies)
      .Field("enemyEyeRenderersCaches", &MatrixEffectVisualManager::enemyEyeRenderersCaches)
      .Field("targetSkinnedMeshRenderers", &MatrixEffectVisualManager::targetSkinnedMeshRenderers)
      .Field("targetMeshRenderers", &MatrixEffectVisualManager::targetMeshRenderers)
      .Method("UpdateColor", &MatrixEffectVisualManager::UpdateColor)
      .Check([](const MatrixEffectVisualManager& m, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<HandMaterialReplacer>(m.handMaterialReplacer, "handMaterialReplacer", out, true);
        engine::RequireRefs<Enemy>(m.enemies, "enemies", out);
        engine::RequireRefs<EnemyEyeRenderersCache>(m.enemyEyeRenderersCaches, "enemyEyeRenderersCaches", out);
        engine::RequireRefs<engine::SkinnedMeshRenderer>(m.targetSkinnedMeshRenderers, "targetSkinnedMeshRenderers", out);
        engine::RequireRefs<engine::Renderer>(m.targetMeshRenderers, "targetMeshRenderers", out);
      });
}

void MatrixEffectVisualManager::Awake() {
  broken_ = engine::ReportFieldProblems(*this);
  if (broken_) return;
  targetRenderers =
      CollectEffectTargets(targetSkinnedMeshRenderers, targetMeshRenderers, enemies, enemyEyeRenderersCaches);
  // startTime is still 0 here, so a running hue cycle is measured from game time zero until Start
  // sets the mark and writes the colour again.
  UpdateColor();
}

void MatrixEffectVisualManager::Start() {
  if (broken_) return;
  startTime = time().time();
  UpdateColor();
}

void MatrixEffectVisualManager::Update() {
  if (!broken_) UpdateColor();
}

void MatrixEffectVisualManager::TryCheckHandMaterials() {
  if (isAccessedHand) return;
  const HandMaterialReplacer* replacer = engine::As<HandMaterialReplacer>(handMaterialReplacer);
  const Hand* hand = replacer ? replacer->Hand() : nullptr;
  if (!hand) return;
  // Set only once a hand has been found, so the search repeats on each update until then, and the
  // renderers below are appended a single time. Renderers the hand gains later are not picked up.
  isAccessedHand = true;
  for (const auto& r : hand->HandRenderers())
    if (r) targetRenderers.emplace_back(*r);
  for (const auto& r : hand->ArmRenderers())
    if (r) targetRenderers.emplace_back(*r);
}

engine::Color MatrixEffectVisualManager::ColorAt(float now) const {
  if (!autoTransitionHSVEnabled) return screenColor;
  // With initial hue 0.25 and speed 0.5, three seconds give 1.75, which fmod cuts to 0.75. A
  // negative speed leaves a negative remainder, which HsvToRgb wraps.
  const float hue = std::fmod(transitionInitialHue + (now - startTime) * transitionHueSpeed, 1.0f);
  return HsvToRgb(hue, transitionSaturation, transitionValue);
}

void MatrixEffectVisualManager::UpdateColor() {
  // Comes before the write loop so that a hand found in this call is coloured in the same call.
  TryCheckHandMaterials();
  const engine::Color color = ColorAt(time().time());
  // Refreshed first: a swap to the dead material must show this frame's colour.
  for (const auto& c : enemyEyeRenderersCaches)
    if (EnemyEyeRenderersCache* cache = engine::As<EnemyEyeRenderersCache>(c)) cache->ManualUpdateReplacer();
  for (const auto& ref : targetRenderers)
    if (engine::Renderer* r = ref.get())
      for (const std::shared_ptr<engine::Material>& m : r->materials())
        if (m) m->SetColor("_ScreenColor", color);
}
