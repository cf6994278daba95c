/*
 * Swaps the sky's material, either by level index or for a challenge, and changes nothing when the
 * sky reference is empty.
 */
#include "game/player/scene_setting.h"

#include "engine/core/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"

void SceneSetting::Reflect(engine::TypeBuilder<SceneSetting>& t) {
  t.Field("skybox", &SceneSetting::skybox)
      .Field("skyBoxMaterials", &SceneSetting::skyBoxMaterials)
      .Field("challengeMaterial", &SceneSetting::challengeMaterial)
      .Field("overWriteMaterial", &SceneSetting::overWriteMaterial)
      .Method("Challenge", &SceneSetting::Challenge);
}

void SceneSetting::ChangeColor(int level) {
  engine::Skybox* sky = skybox.get();
  const int count = static_cast<int>(skyBoxMaterials.size());
  if (!sky || count == 0) return;
  // The second modulo keeps negative levels in range: with 3 materials, level 4 gives 1 and level
  // -1 gives (-1 + 3) % 3 = 2.
  const int index = ((level % count) + count) % count;
  sky->material = skyBoxMaterials[static_cast<std::size_t>(index)];
}

void SceneSetting::Challenge() {
  if (engine::Skybox* sky = skybox.get()) sky->material = challengeMaterial;
}
