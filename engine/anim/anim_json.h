// Readers of the anim module's files, for its loaders and tests; problems go to ctx, every one
// with its place.
#pragma once

#include <memory>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/json_fwd.h"

namespace engine {

// The JSON of a ".anim" file.
std::shared_ptr<AnimationClip> ReadAnimationClip(const Json& json, ReadContext& ctx);
// A ".controller" document; clips load through ctx.loadAsset.
std::shared_ptr<AnimatorController> ReadAnimatorController(const Json& json, ReadContext& ctx);

}  // namespace engine
