// HandMaterialReplacer: gives the player's hand and arm a level's own materials once the hand
// exists (the player makes it after the level starts), then idles.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/fwd.h"

class Hand;

class HandMaterialReplacer : public engine::Component {
 public:
  bool replaceHandMaterialsEnabled = true;
  std::shared_ptr<engine::Material> replaceHandMaterial;  // every slot of every hand renderer
  std::shared_ptr<engine::Material> replaceArmMaterial;   // every slot of every arm renderer

  // The hand found, or null while none has been found.
  ::Hand* Hand() const;
  // Takes the first hand of the scene and, when enabled, restyles it; nothing when there is none
  // yet or one was already taken.
  void TryInitHand();

  static void Reflect(engine::TypeBuilder<HandMaterialReplacer>& t);

 protected:
  void Update() override;

 private:
  engine::Ref<::Hand> hand_;
};
