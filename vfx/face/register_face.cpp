/*
 * Adds the face components to the global type registry, each under a string equal to its class
 * name, which is the name prefabs know it by.
 */
#include "vfx/face/register_face.h"

#include "engine/core/type_builder.h"
#include "vfx/face/eyes.h"
#include "vfx/face/hand_material_replacer.h"
#include "vfx/face/symbol_on_mouth_controller.h"

void RegisterFaceTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<EyeMaterialReplacer>("EyeMaterialReplacer");
  r.RegisterComponent<EnemyEyeRenderersCache>("EnemyEyeRenderersCache");
  r.RegisterComponent<HandMaterialReplacer>("HandMaterialReplacer");
  r.RegisterComponent<SymbolOnMouthController>("SymbolOnMouthController");
}
