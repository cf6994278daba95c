/*
 * Looks for a hand every frame until one turns up, then overwrites the materials of its hand and
 * arm renderers a single time. The stored hand_ doubles as the "done" mark that both Update and
 * TryInitHand test.
 */
#include "vfx/face/hand_material_replacer.h"

#include <vector>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/hand/hand.h"

namespace {

// A missing material leaves those renderers as they are (the field check names it).
void ReplaceAllSlots(const std::vector<engine::Ref<engine::Renderer>>& renderers,
                     const std::shared_ptr<engine::Material>& material) {
  if (!material) return;
  // The new list is as long as the old one, so the slot count is kept: a renderer with 3 slots
  // gets 3 pointers to the same shared material, not 3 copies.
  for (const engine::Ref<engine::Renderer>& ref : renderers)
    if (engine::Renderer* r = ref.get())
      r->setSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(r->sharedMaterials().size(), material));
}

}  // namespace

void HandMaterialReplacer::Reflect(engine::TypeBuilder<HandMaterialReplacer>& t) {
  t.Field("replaceHandMaterialsEnabled", &HandMaterialReplacer::replaceHandMaterialsEnabled)
      .Field("replaceHandMaterial", &HandMaterialReplacer::replaceHandMaterial)
      .Field("replaceArmMaterial", &HandMaterialReplacer::replaceArmMaterial)
      .Check([](const HandMaterialReplacer& h, std::vector<engine::FieldProblem>& out) {
        // With the replacement switched off the materials are not used, so missing ones are no
        // problem.
        if (!h.replaceHandMaterialsEnabled) return;
        if (!h.replaceHandMaterial) out.push_back({"replaceHandMaterial", "is not set"});
        if (!h.replaceArmMaterial) out.push_back({"replaceArmMaterial", "is not set"});
      });
}

::Hand* HandMaterialReplacer::Hand() const { return hand_.get(); }

void HandMaterialReplacer::Update() {
  if (!hand_) TryInitHand();
}

void HandMaterialReplacer::TryInitHand() {
  if (hand_) return;
  const std::vector<::Hand*> hands = scene().FindObjectsOfType<::Hand>();
  if (hands.empty()) return;
  ::Hand& found = *hands.front();
  // Stored before the switch is tested, so the search ends and Hand() answers even when nothing is
  // restyled. Turning the switch on afterwards therefore has no effect on this hand.
  hand_ = engine::Ref<::Hand>(found);
  if (!replaceHandMaterialsEnabled) return;
  ReplaceAllSlots(found.HandRenderers(), replaceHandMaterial);
  ReplaceAllSlots(found.ArmRenderers(), replaceArmMaterial);
}
