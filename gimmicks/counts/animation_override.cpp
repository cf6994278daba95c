/*
 * Splits a clip swap into preparing, which loads the clip and builds the override, and playing,
 * which installs it, so a caller can load early and start the clip later.
 */
#include "gimmicks/counts/animation_override.h"

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"

namespace Orvane::Tobrin {

std::shared_ptr<engine::AnimatorOverrideController> PrepareAnimationOverride(engine::Scene& scene, engine::Animator& animator,
                                                                            const std::string& name, const std::string& who) {
  std::shared_ptr<engine::AnimationClip> clip;
  if (engine::Resources* resources = scene.GetSystem<engine::Resources>()) {
    if (!name.empty()) clip = resources->Load<engine::AnimationClip>("Animations/" + name);
    // Walk stands in both for an empty name and for a clip that failed to load.
    if (!clip) clip = resources->Load<engine::AnimationClip>("Animations/Walk");
  }
  std::shared_ptr<engine::RuntimeAnimatorController> base = animator.runtimeAnimatorController();
  // An override already on the animator is unwrapped to its base, so overrides do not stack; its
  // other clip swaps are not carried over.
  if (auto* over = dynamic_cast<engine::AnimatorOverrideController*>(base.get())) base = over->baseController();
  if (!base) {
    engine::Debug::LogError(who + ": the animator has no controller to play 'Animations/" + name + "' in");
    return nullptr;
  }
  auto over = std::make_shared<engine::AnimatorOverrideController>(base);
  over->SetClip("Default", clip);
  return over;
}

void PlayAnimationOverride(engine::Animator& animator, const std::shared_ptr<engine::AnimatorOverrideController>& over) {
  // Null is what a failed preparation returns, so callers can pass the result on unchecked.
  if (!over) return;
  animator.setRuntimeAnimatorController(over);
  animator.Rebind();
  animator.Update(0);
  animator.Play("Default", 0, 0);
}

}  // namespace Orvane::Tobrin
