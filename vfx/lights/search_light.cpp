/*
 * Aims the lamps and passes their state to the materials they light. The manager drives
 * everything: its Awake collects the target renderers and snaps each lamp to its goal, and its
 * Update calls UpdateStates on each lamp, reads the lamp's getters into six arrays, then writes
 * those arrays to each target's material. A SearchLight has no Update of its own, so without a
 * manager or another caller of UpdateStates it stays still.
 */
#include "vfx/lights/search_light.h"

#include <algorithm>
#include <string>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/player/player.h"
#include "vfx/face/eyes.h"
#include "vfx/lights/effect_targets.h"

namespace {

// Only the engine's layer 0: what the lamps look through to find the surface behind the target.
constexpr std::uint32_t kLookLayers = 1;

}  // namespace

// ---- SearchLight ----

void SearchLight::Reflect(engine::TypeBuilder<SearchLight>& t) {
  t.Field("player", &SearchLight::player)
      .Field("rotationAnchor", &SearchLight::rotationAnchor)
      .Field("scaleAnchor", &SearchLight::scaleAnchor)
      .Field("spotBottomAnchor", &SearchLight::spotBottomAnchor)
      .Field("spotLightConeEffectRenderer", &SearchLight::spotLightConeEffectRenderer)
      .Field("lookRagdollPartsEnabled", &SearchLight::lookRagdollPartsEnabled)
      .Field("minDistanceForAutoScale", &SearchLight::minDistanceForAutoScale)
      .Field("rotationSlerpRate", &SearchLight::rotationSlerpRate)
      .Field("spotLightColor", &SearchLight::spotLightColor)
      .Field("spotLightIntensity", &SearchLight::spotLightIntensity)
      .Field("coneCos", &SearchLight::coneCos)
      .Field("penumbraCos", &SearchLight::penumbraCos)
      .Method("Initialize", &SearchLight::Initialize)
      .Check([](const SearchLight& l, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Player>(l.player, "player", out);
        engine::RequireRef<engine::Transform>(l.rotationAnchor, "rotationAnchor", out);
        engine::RequireRef<engine::Transform>(l.scaleAnchor, "scaleAnchor", out);
        engine::RequireRef<engine::Transform>(l.spotBottomAnchor, "spotBottomAnchor", out);
        // The visible cone is optional: a lamp without one still aims and lights surfaces, and
        // only its cone colouring is skipped.
        engine::RequireRef<engine::Renderer>(l.spotLightConeEffectRenderer, "spotLightConeEffectRenderer", out, true);
      });
}

// The result is kept because UpdateStates tests it on every call. A broken lamp in the manager's
// list stops moving but still supplies its values to the arrays.
void SearchLight::Awake() { broken_ = engine::ReportFieldProblems(*this); }

engine::Transform* SearchLight::Anchor(const engine::Ref<engine::Object>& ref) const {
  return engine::As<engine::Transform>(ref);
}

engine::Vector3 SearchLight::SpotLightPosition() const {
  // Without a head the lamp's own transform stands in, so the manager gets a usable position;
  // SpotLightDirection does the same.
  const engine::Transform* head = Anchor(rotationAnchor);
  return head ? head->position() : transform().position();
}

engine::Vector3 SearchLight::SpotLightDirection() const {
  const engine::Transform* head = Anchor(rotationAnchor);
  return engine::Vec3::Normalized(head ? head->forward() : transform().forward());
}

void SearchLight::UpdateStates(bool isJump) {
  if (broken_) return;
  engine::Renderer* cone = engine::As<engine::Renderer>(spotLightConeEffectRenderer);
  // Lamps sharing one cone material may differ in colour: each draws through its own copy.
  if (!cacheMaterial && cone) cacheMaterial = cone->material();

  const Player* aimer = engine::As<Player>(player);
  engine::Transform* head = Anchor(rotationAnchor);
  engine::Transform* stretch = Anchor(scaleAnchor);
  const engine::Transform* bottom = Anchor(spotBottomAnchor);
  const engine::Transform* target = aimer ? aimer->Target() : nullptr;
  // Aiming needs all four transforms. When one is missing the pose stays as it was, but the cone's
  // colour is still refreshed below.
  if (target && head && stretch && bottom) {
    const engine::Vector3 aim = target->position();
    engine::Vector3 goal = aim;
    // The ray runs from the camera through the aim point, so the lamp turns to the surface the
    // player sees there. If there is no camera, physics world or hit, the goal stays the aim point
    // itself.
    if (!lookRagdollPartsEnabled) {
      const engine::Camera* cam = engine::Camera::main(scene());
      engine::PhysicsWorld* world = scene().GetSystem<engine::PhysicsWorld>();
      engine::RaycastHit hit;
      if (cam && world && world->Raycast(cam->transform().position(), aim - cam->transform().position(), hit,
                                         kLookDistance, kLookLayers))
        goal = hit.point;
    }
    const engine::Vector3 to = goal - head->position();
    const float length = glm::length(to);
    // A goal practically at the head gives no direction, and dividing by its length would give
    // unusable numbers, so a fixed rotation is used instead.
    const engine::Quaternion wanted =
        length > 1e-6f ? engine::Quat::LookRotation(to / length) : engine::Quaternion(1, 0, 0, 0);
    // At a rate of 0.1 a remaining turn of 40 degrees shrinks by 4 to 36, then by 3.6 to 32.4, so
    // the head slows as it closes in. A jump uses 1 and arrives in one call.
    head->setRotation(engine::Quat::Slerp(head->rotation(), wanted, isJump ? 1.0f : rotationSlerpRate));

    // Measured to the aim point, not to the goal, so a surface hit far behind the target does not
    // lengthen the cone.
    const float d = glm::distance(aim, bottom->position());
    // The scale never drops below 1: with a minimum of 5, a distance of 12 gives 12 / 5 = 2.4 and
    // a distance of 3 gives 5 / 5 = 1. The 0.001 floor prevents division by zero, and the outer
    // max covers a distance near 0 combined with such a tiny minimum.
    const float s = std::max(std::max(d, minDistanceForAutoScale) / std::max(minDistanceForAutoScale, 0.001f), 1.0f);
    stretch->setLocalScale({s, s, s});
  }
  // Written on every update, so a changed colour or intensity field shows at the next one.
  if (cacheMaterial) {
    cacheMaterial->SetColor("_SpotLightColor", spotLightColor);
    cacheMaterial->SetFloat("_SpotLightIntensity", spotLightIntensity);
  }
}

// ---- SearchLightVisualManager ----

void SearchLightVisualManager::Reflect(engine::TypeBuilder<SearchLightVisualManager>& t) {
  t.Field("searchLights", &SearchLightVisualManager::searchLights)
      .Field("enemies", &SearchLightVisualManager::enemies)
      .Field("enemyEyeRenderersCaches", &SearchLightVisualManager::enemyEyeRenderersCaches)
      .Field("targetSkinnedMeshRenderers", &SearchLightVisualManager::targetSkinnedMeshRenderers)
      .Field("targetMeshRenderers", &SearchLightVisualManager::targetMeshRenderers)
      .Check([](const SearchLightVisualManager& m, std::vector<engine::FieldProblem>& out) {
        engine::RequireRefs<SearchLight>(m.searchLights, "searchLights", out);
        engine::RequireRefs<Enemy>(m.enemies, "enemies", out);
        engine::RequireRefs<EnemyEyeRenderersCache>(m.enemyEyeRenderersCaches, "enemyEyeRenderersCaches", out);
        engine::RequireRefs<engine::SkinnedMeshRenderer>(m.targetSkinnedMeshRenderers, "targetSkinnedMeshRenderers", out);
        engine::RequireRefs<engine::Renderer>(m.targetMeshRenderers, "targetMeshRenderers", out);
      });
}

void SearchLightVisualManager::Awake() {
  // On a problem lamps_ stays empty and no targets are collected.
  if (engine::ReportFieldProblems(*this)) return;
  targetRenderers =
      CollectEffectTargets(targetSkinnedMeshRenderers, targetMeshRenderers, enemies, enemyEyeRenderersCaches);
  lamps_.clear();
  for (const auto& l : searchLights)
    if (SearchLight* lamp = engine::As<SearchLight>(l)) {
      lamps_.emplace_back(*lamp);
      lamp->UpdateStates(true);  // every lamp starts aimed
    }
}

void SearchLightVisualManager::Update() {
  std::vector<engine::Vector4> positions, directions;
  std::vector<float> cones, penumbras, intensities;
  std::vector<engine::Color> colors;
  for (const auto& ref : lamps_) {
    SearchLight* lamp = ref.get();
    // Skipping must come before the first push: index i has to mean the same lamp in all six
    // arrays, so a lamp adds to each of them or to none.
    if (!lamp) continue;
    // Done before the getters are read, so the arrays carry this frame's position and direction.
    lamp->UpdateStates(false);
    positions.emplace_back(lamp->SpotLightPosition(), 0.0f);
    directions.emplace_back(lamp->SpotLightDirection(), 0.0f);
    cones.push_back(lamp->SpotLightConeCos());
    penumbras.push_back(lamp->SpotLightPenumbraCos());
    colors.push_back(lamp->SpotLightColor());
    intensities.push_back(lamp->SpotLightIntensity());
  }
  for (const auto& ref : targetRenderers) {
    engine::Renderer* r = ref.get();
    if (!r) continue;  // destroyed since: skipped
    // Asked for anew each frame, because an eye's replacer can swap its renderer's material
    // between frames.
    const std::shared_ptr<engine::Material> m = r->material();
    if (!m) continue;
    m->SetVectorArray("_SpotLightPositions", positions);
    m->SetVectorArray("_SpotLightDirections", directions);
    m->SetFloatArray("_SpotLightConeCoses", cones);
    m->SetFloatArray("_SpotLightPenumbraCoses", penumbras);
    m->SetFloatArray("_SpotLightIntensities", intensities);
    m->SetColorArray("_SpotLightColors", colors);
  }
}
