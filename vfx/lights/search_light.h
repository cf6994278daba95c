// Search lights: lamps whose heads turn towards what the player aims at and whose visible cones
// stretch to reach it, and the manager that hands every lamp to the lit surfaces' materials as
// parallel arrays, one element per lamp, every frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/fwd.h"

class EnemyEyeRenderersCache;

class SearchLight : public engine::Component {
 public:
  // A ray from the camera through the aim target looks this far for the surface behind it.
  static constexpr float kLookDistance = 10000;

  engine::Ref<engine::Object> player;           // a Player: whose aim target is tracked
  engine::Ref<engine::Object> rotationAnchor;   // the lamp head: the light's position and forward axis
  engine::Ref<engine::Object> scaleAnchor;      // scaled uniformly to stretch the visible cone
  engine::Ref<engine::Object> spotBottomAnchor; // the cone's far end at scale 1
  engine::Ref<engine::Object> spotLightConeEffectRenderer;  // the visible cone (a renderer)
  bool lookRagdollPartsEnabled = false;  // aim at the target itself, not at what lies behind it
  float minDistanceForAutoScale = 1;     // cone length at scale 1
  float rotationSlerpRate = 0.1f;        // fraction of the remaining turn done per update
  engine::Color spotLightColor = engine::Color::white();
  float spotLightIntensity = 1;
  float coneCos = 0;      // cosine of the cone's half angle
  float penumbraCos = 0;  // cosine of the half angle at the soft rim's outer edge
  std::shared_ptr<engine::Material> cacheMaterial;  // the cone's own copy; not saved

  // Re-aims, re-scales and re-colours the lamp; `isJump` turns it fully to its goal at once.
  void UpdateStates(bool isJump);
  void Initialize() { UpdateStates(true); }

  engine::Vector3 SpotLightPosition() const;
  engine::Vector3 SpotLightDirection() const;  // unit length
  float SpotLightConeCos() const { return coneCos; }
  float SpotLightPenumbraCos() const { return penumbraCos; }
  engine::Color SpotLightColor() const { return spotLightColor; }
  float SpotLightIntensity() const { return spotLightIntensity; }

  static void Reflect(engine::TypeBuilder<SearchLight>& t);

 protected:
  void Awake() override;

 private:
  engine::Transform* Anchor(const engine::Ref<engine::Object>& ref) const;
  bool broken_ = false;  // a reference is wrong: the lamp stays as it is
};

// Lights the listed scenery, the enemies' bodies and eyes with every lamp, each frame: lamps are
// updated in list order, then the six arrays go to each lit renderer's own material.
class SearchLightVisualManager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> searchLights;              // SearchLights, in array order
  std::vector<engine::Ref<engine::Object>> enemies;                   // Enemies: their bodies are lit
  std::vector<engine::Ref<engine::Object>> enemyEyeRenderersCaches;   // eyes to light
  std::vector<engine::Ref<engine::Object>> targetSkinnedMeshRenderers;
  std::vector<engine::Ref<engine::Object>> targetMeshRenderers;
  // Built at creation, fixed from then on: renderers added later are not lit.
  std::vector<engine::Ref<engine::Renderer>> targetRenderers;

  static void Reflect(engine::TypeBuilder<SearchLightVisualManager>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::vector<engine::Ref<SearchLight>> lamps_;
};
