// SceneSetting: the sky of each level, chosen by its index from a list used in turn.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {
class Material;
class Skybox;
}  // namespace engine

class SceneSetting : public engine::Component {
 public:
  engine::Ref<engine::Skybox> skybox;  // the camera's sky
  // このリスト内にあるSkyBoxマテリアルを順番につかう
  std::vector<std::shared_ptr<engine::Material>> skyBoxMaterials;
  std::shared_ptr<engine::Material> challengeMaterial;
  std::shared_ptr<engine::Material> overWriteMaterial;  // editor only; not read at run time

  // The sky becomes skyBoxMaterials[level mod count]; nothing without materials.
  virtual void ChangeColor(int level);
  void Challenge();

  static void Reflect(engine::TypeBuilder<SceneSetting>& t);
};
