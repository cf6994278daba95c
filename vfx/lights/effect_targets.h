// The renderers a level-wide effect reaches: listed scenery, each enemy's body, then each eye
// cache's left white, left black, right white and right black parts (those that are set).
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/render/fwd.h"

std::vector<engine::Ref<engine::Renderer>> CollectEffectTargets(
    const std::vector<engine::Ref<engine::Object>>& skinnedMeshRenderers,
    const std::vector<engine::Ref<engine::Object>>& meshRenderers, const std::vector<engine::Ref<engine::Object>>& enemies,
    const std::vector<engine::Ref<engine::Object>>& eyeCaches);
