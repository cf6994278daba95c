// Eyes that follow their enemy's state: an EyeMaterialReplacer on each eye part shows its dead
// material while the enemy is dying, and an EnemyEyeRenderersCache gathers one enemy's four eye
// parts for the level-wide effects that tint or light them.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/fwd.h"

class Enemy;

// The renderer shows `deadMaterial` while its enemy is killed but its Enemy component still
// enabled (the death sequence disables it at its end), and `defaultMaterial` in every other case,
// so the dead look lasts exactly as long as the body's dead flash. Each of the two materials is
// drawn through this replacer's own copy, made once, so tints written on the eye stay on it and
// swapping back and forth allocates nothing.
class EyeMaterialReplacer : public engine::Component {
 public:
  std::shared_ptr<engine::Material> defaultMaterial;
  std::shared_ptr<engine::Material> deadMaterial;
  bool autoFindEnemy = false;  // take the nearest Enemy on this object or its ancestors
  engine::Ref<engine::Object> enemy;  // an Enemy, or an object carrying one; may stay empty
  bool autoReplaceMaterialEnabled = true;  // refresh at creation and every frame
  engine::Ref<engine::Object> meshRenderer;  // the eye part; empty takes this object's renderer

  // Shows the material that fits the enemy's state; nothing without an enemy or a renderer.
  void ReplaceMaterial();

  Enemy* TargetEnemy() const;
  engine::Renderer* TargetRenderer() const;

  static void Reflect(engine::TypeBuilder<EyeMaterialReplacer>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<Enemy> enemy_;
  engine::Ref<engine::Renderer> renderer_;
  std::shared_ptr<engine::Material> defaultCopy_, deadCopy_;
};

// One enemy's eyes: white is the eyeball, black the pupil.
class EnemyEyeRenderersCache : public engine::Component {
 public:
  // EyeMaterialReplacers (or objects carrying one); any may be empty.
  engine::Ref<engine::Object> leftEyeWhiteMaterialReplacer, leftEyeBlackMaterialReplacer;
  engine::Ref<engine::Object> rightEyeWhiteMaterialReplacer, rightEyeBlackMaterialReplacer;
  // Renderers (or objects carrying one); any may be empty.
  engine::Ref<engine::Object> leftEyeWhiteRenderer, leftEyeBlackRenderer;
  engine::Ref<engine::Object> rightEyeWhiteRenderer, rightEyeBlackRenderer;

  EyeMaterialReplacer* LeftEyeWhiteMaterialReplacer() const;
  EyeMaterialReplacer* LeftEyeBlackMaterialReplacer() const;
  EyeMaterialReplacer* RightEyeWhiteMaterialReplacer() const;
  EyeMaterialReplacer* RightEyeBlackMaterialReplacer() const;
  engine::Renderer* LeftEyeWhiteRenderer() const;
  engine::Renderer* LeftEyeBlackRenderer() const;
  engine::Renderer* RightEyeWhiteRenderer() const;
  engine::Renderer* RightEyeBlackRenderer() const;

  // ReplaceMaterial on each replacer that is set: left white, left black, right white, right black.
  void ManualUpdateReplacer();

  static void Reflect(engine::TypeBuilder<EnemyEyeRenderersCache>& t);
};
