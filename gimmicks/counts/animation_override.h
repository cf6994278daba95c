// The clip swap several level scripts use: an override of an animator's controller whose state
// "Default" plays a chosen clip from "Animations/".
#pragma once

#include <memory>
#include <string>

#include "engine/anim/fwd.h"
#include "engine/core/fwd.h"

namespace Orvane::Tobrin {

// Loads "Animations/<name>" (or "Animations/Walk" when there is no such clip) and wraps the
// animator's controller; null when the animator has none (logged with `who`).
std::shared_ptr<engine::AnimatorOverrideController> PrepareAnimationOverride(engine::Scene& scene, engine::Animator& animator,
                                                                            const std::string& name, const std::string& who);
// Installs the override, rebinds, advances by 0 s and plays "Default" on layer 0 from the start.
void PlayAnimationOverride(engine::Animator& animator, const std::shared_ptr<engine::AnimatorOverrideController>& over);

}  // namespace Orvane::Tobrin
