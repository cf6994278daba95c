/*
 * Keeps each eye part's material in step with its enemy by polling. Awake checks the fields,
 * resolves enemy and renderer once and makes two private material copies; from then on
 * ReplaceMaterial picks a copy from the enemy's state and touches the renderer only when the
 * choice differs from what it shows. It works solely from what Awake stored, so it does nothing
 * before that. The cache stores no resolved pointers: its accessors convert a reference when
 * called, and ManualUpdateReplacer uses them to refresh the four parts on demand.
 */
#include "vfx/face/eyes.h"

#include <vector>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace {

// A set meshRenderer wins outright; this object's own renderer is looked up only when the field is
// empty, the same split the field check makes.
engine::Renderer* EyeRendererOf(const EyeMaterialReplacer& e) {
  return e.meshRenderer ? engine::As<engine::Renderer>(e.meshRenderer) : e.gameObject().GetComponent<engine::Renderer>();
}

}  // namespace

// ---- EyeMaterialReplacer ----

void EyeMaterialReplacer::Reflect(engine::TypeBuilder<EyeMaterialReplacer>& t) {
  t.Field("defaultMaterial", &EyeMaterialReplacer::defaultMaterial)
      .Field("deadMaterial", &EyeMaterialReplacer::deadMaterial)
      .Field("autoFindEnemy", &EyeMaterialReplacer::autoFindEnemy)
      .Field("enemy", &EyeMaterialReplacer::enemy)
      .Field("autoReplaceMaterialEnabled", &EyeMaterialReplacer::autoReplaceMaterialEnabled)
      .Field("meshRenderer", &EyeMaterialReplacer::meshRenderer)
      .Method("ReplaceMaterial", &EyeMaterialReplacer::ReplaceMaterial)
      .Check([](const EyeMaterialReplacer& e, std::vector<engine::FieldProblem>& out) {
        if (!e.defaultMaterial) out.push_back({"defaultMaterial", "is not set"});
        if (!e.deadMaterial) out.push_back({"deadMaterial", "is not set"});
        // The trailing true goes with references that may stay empty: a replacer without an enemy
        // is valid and merely leaves its renderer alone.
        engine::RequireRef<Enemy>(e.enemy, "enemy", out, true);
        if (e.meshRenderer)
          engine::RequireRef<engine::Renderer>(e.meshRenderer, "meshRenderer", out);
        else if (!e.gameObject().GetComponent<engine::Renderer>())
          out.push_back({"meshRenderer", "is not set and the object has no renderer"});
      });
}

void EyeMaterialReplacer::Awake() {
  // Stopping here keeps a null material from being dereferenced below. The copies then stay null,
  // so later ReplaceMaterial calls return at their guard.
  if (engine::ReportFieldProblems(*this)) return;
  Enemy* found = engine::As<Enemy>(enemy);
  // The search upwards runs only for an empty field, so an enemy set by hand is not overridden by
  // a nearer ancestor.
  if (!found && !enemy && autoFindEnemy) found = GetComponentInParent<Enemy>(true);
  if (found) enemy_ = engine::Ref<Enemy>(*found);
  renderer_ = engine::Ref<engine::Renderer>(EyeRendererOf(*this));
  defaultCopy_ = std::make_shared<engine::Material>(*defaultMaterial);
  deadCopy_ = std::make_shared<engine::Material>(*deadMaterial);
  if (autoReplaceMaterialEnabled) ReplaceMaterial();
}

Enemy* EyeMaterialReplacer::TargetEnemy() const { return enemy_.get(); }
engine::Renderer* EyeMaterialReplacer::TargetRenderer() const { return renderer_.get(); }

void EyeMaterialReplacer::Update() {
  // With the switch off, only direct ReplaceMaterial calls change the look, since that method does
  // not test the switch.
  if (autoReplaceMaterialEnabled) ReplaceMaterial();
}

void EyeMaterialReplacer::ReplaceMaterial() {
  const Enemy* e = enemy_.get();
  engine::Renderer* r = renderer_.get();
  // Testing defaultCopy_ covers both copies, because Awake makes them together. Without an enemy
  // the renderer keeps the material it last had.
  if (!e || !r || !defaultCopy_) return;
  // Being killed is not enough: killed with the component enabled gives deadCopy_, killed with it
  // disabled gives defaultCopy_ again. Both operands are members, so the reference binds to one of
  // them without copying a shared_ptr.
  const std::shared_ptr<engine::Material>& wanted = e->killed && e->enabled() ? deadCopy_ : defaultCopy_;
  // Pointers are compared, not contents, so a tint written into the copy does not count as a
  // difference, and an unchanged state costs no setMaterial call.
  if (r->sharedMaterial() != wanted) r->setMaterial(wanted);
}

// ---- EnemyEyeRenderersCache ----

void EnemyEyeRenderersCache::Reflect(engine::TypeBuilder<EnemyEyeRenderersCache>& t) {
  t.Field("leftEyeWhiteMaterialReplacer", &EnemyEyeRenderersCache::leftEyeWhiteMaterialReplacer)
      .Field("leftEyeBlackMaterialReplacer", &EnemyEyeRenderersCache::leftEyeBlackMaterialReplacer)
      .Field("rightEyeWhiteMaterialReplacer", &EnemyEyeRenderersCache::rightEyeWhiteMaterialReplacer)
      .Field("rightEyeBlackMaterialReplacer", &EnemyEyeRenderersCache::rightEyeBlackMaterialReplacer)
      .Field("leftEyeWhiteRenderer", &EnemyEyeRenderersCache::leftEyeWhiteRenderer)
      .Field("leftEyeBlackRenderer", &EnemyEyeRenderersCache::leftEyeBlackRenderer)
      .Field("rightEyeWhiteRenderer", &EnemyEyeRenderersCache::rightEyeWhiteRenderer)
      .Field("rightEyeBlackRenderer", &EnemyEyeRenderersCache::rightEyeBlackRenderer)
      .Method("ManualUpdateReplacer", &EnemyEyeRenderersCache::ManualUpdateReplacer)
      .Check([](const EnemyEyeRenderersCache& c, std::vector<engine::FieldProblem>& out) {
        using C = EnemyEyeRenderersCache;
        // Pairs each member pointer with the name used in the Field calls above, so problems are
        // reported under the reflected name.
        for (auto [field, name] : {std::pair{&C::leftEyeWhiteMaterialReplacer, "leftEyeWhiteMaterialReplacer"},
                                   std::pair{&C::leftEyeBlackMaterialReplacer, "leftEyeBlackMaterialReplacer"},
                                   std::pair{&C::rightEyeWhiteMaterialReplacer, "rightEyeWhiteMaterialReplacer"},
                                   std::pair{&C::rightEyeBlackMaterialReplacer, "rightEyeBlackMaterialReplacer"}})
          engine::RequireRef<EyeMaterialReplacer>(c.*field, name, out, true);
        for (auto [field, name] : {std::pair{&C::leftEyeWhiteRenderer, "leftEyeWhiteRenderer"},
                                   std::pair{&C::leftEyeBlackRenderer, "leftEyeBlackRenderer"},
                                   std::pair{&C::rightEyeWhiteRenderer, "rightEyeWhiteRenderer"},
                                   std::pair{&C::rightEyeBlackRenderer, "rightEyeBlackRenderer"}})
          engine::RequireRef<engine::Renderer>(c.*field, name, out, true);
      });
}

// Like the accessors after it, this resolves the reference on each call; callers must test for
// null, as a slot may be empty.
EyeMaterialReplacer* EnemyEyeRenderersCache::LeftEyeWhiteMaterialReplacer() const {
  return engine::As<EyeMaterialReplacer>(leftEyeWhiteMaterialReplacer);
}
EyeMaterialReplacer* EnemyEyeRenderersCache::LeftEyeBlackMaterialReplacer() const {
  return engine::As<EyeMaterialReplacer>(leftEyeBlackMaterialReplacer);
}
EyeMaterialReplacer* EnemyEyeRenderersCache::RightEyeWhiteMaterialReplacer() const {
  return engine::As<EyeMaterialReplacer>(rightEyeWhiteMaterialReplacer);
}
EyeMaterialReplacer* EnemyEyeRenderersCache::RightEyeBlackMaterialReplacer() const {
  return engine::As<EyeMaterialReplacer>(rightEyeBlackMaterialReplacer);
}
engine::Renderer* EnemyEyeRenderersCache::LeftEyeWhiteRenderer() const {
  return engine::As<engine::Renderer>(leftEyeWhiteRenderer);
}
engine::Renderer* EnemyEyeRenderersCache::LeftEyeBlackRenderer() const {
  return engine::As<engine::Renderer>(leftEyeBlackRenderer);
}
engine::Renderer* EnemyEyeRenderersCache::RightEyeWhiteRenderer() const {
  return engine::As<engine::Renderer>(rightEyeWhiteRenderer);
}
engine::Renderer* EnemyEyeRenderersCache::RightEyeBlackRenderer() const {
  return engine::As<engine::Renderer>(rightEyeBlackRenderer);
}

void EnemyEyeRenderersCache::ManualUpdateReplacer() {
  // Works on replacers whose automatic refresh is off, too, because ReplaceMaterial itself ignores
  // that switch.
  for (EyeMaterialReplacer* r : {LeftEyeWhiteMaterialReplacer(), LeftEyeBlackMaterialReplacer(),
                                 RightEyeWhiteMaterialReplacer(), RightEyeBlackMaterialReplacer()})
    if (r) r->ReplaceMaterial();
}
