/*
 * Shows and hides the level-complete picture. Show and Hide each switch the image and play an
 * animator state, skipping whichever reference is empty.
 */
#include "game/hud/level_complete.h"

#include "engine/anim/animator.h"
#include "engine/core/type_builder.h"
#include "engine/ui/image.h"

void LevelComplete::Reflect(engine::TypeBuilder<LevelComplete>& t) {
  t.Field("image", &LevelComplete::image)
      .Field("animator", &LevelComplete::animator)
      .Method("Show", &LevelComplete::Show)
      .Method("Hide", &LevelComplete::Hide);
}

// Starts hidden by disabling the image alone; the animator is not touched before Show or Hide.
void LevelComplete::Start() {
  if (engine::Image* i = image.get()) i->setEnabled(false);
}

void LevelComplete::Show() {
  if (engine::Image* i = image.get()) i->setEnabled(true);
  if (engine::Animator* a = animator.get()) a->Play("LevelComplete");
}

void LevelComplete::Hide() {
  if (engine::Image* i = image.get()) i->setEnabled(false);
  if (engine::Animator* a = animator.get()) a->Play("0");
}
