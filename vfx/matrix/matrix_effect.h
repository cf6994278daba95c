// The level-wide screen colour: one colour, fixed or cycling through the hues, that scenery,
// enemies, their eyes and the player's hand and arm share through "_ScreenColor".
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/fwd.h"

// Every frame: the hand's renderers join once the hand exists, the eye caches refresh their eye
// materials (a dying enemy's eye swaps to its dead material), then the colour is written to every
// material of every listed renderer, so a swapped material shows this frame's colour.
class MatrixEffectVisualManager : public engine::Component {
 public:
  engine::Color screenColor{0, 0, 0, 0};   // used while the hue cycle is off
  bool autoTransitionHSVEnabled = false;
  float transitionInitialHue = 0;          // 0..1
  float transitionHueSpeed = 1;            // hue turns per second
  float transitionSaturation = 1;
  float transitionValue = 1;               // not clamped to 1
  engine::Ref<engine::Object> handMaterialReplacer;  // a HandMaterialReplacer; may stay empty
  std::vector<engine::Ref<engine::Object>> enemies;                  // Enemies: their bodies are tinted
  std::vector<engine::Ref<engine::Object>> enemyEyeRenderersCaches;  // eyes to tint and refresh
  std::vector<engine::Ref<engine::Object>> targetSkinnedMeshRenderers;
  std::vector<engine::Ref<engine::Object>> targetMeshRenderers;
  // Built at creation; the hand's and arm's renderers are added once the hand is known.
  std::vector<engine::Ref<engine::Renderer>> targetRenderers;
  bool isAccessedHand = false;
  float startTime = 0;  // game time at start

  void UpdateColor();
  void TryCheckHandMaterials();
  // The colour written at game time `now`.
  engine::Color ColorAt(float now) const;

  static void Reflect(engine::TypeBuilder<MatrixEffectVisualManager>& t);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  bool broken_ = false;
};

// RGB of a hue (0..1, wrapping), saturation and value; the value is not clamped, so a colour may
// be brighter than white.
engine::Color HsvToRgb(float hue, float saturation, float value);
