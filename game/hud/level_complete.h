// LevelComplete: the overlay shown after a cleared level when an interstitial follows.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {
class Image;
class Animator;
}  // namespace engine

class LevelComplete : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Animator> animator;  // states "LevelComplete" (shown) and "0" (rest)

  // Enables the image and plays "LevelComplete".
  void Show();
  // Disables the image and plays "0".
  void Hide();

  static void Reflect(engine::TypeBuilder<LevelComplete>& t);

 protected:
  void Start() override;
};
