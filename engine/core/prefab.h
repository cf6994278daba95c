// Prefab JSON: reading an object tree into a scene and writing one back (docs/content.md).
#pragma once

#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/serialize.h"

namespace engine {

// Builds the tree `json` describes into `scene` (a template store when loading assets). `ctx`
// names the file and carries the asset and prefab loaders; every problem goes to ctx.errors.
// Returns the root, or null (and leaves nothing behind in the scene) when anything was wrong.
GameObject* BuildPrefab(Scene& scene, const Json& json, ReadContext& ctx);

// The tree in the flat form (nested instances written out in full). References inside the tree
// become local ids, references to prefab templates {"prefab": path} (prefabPathOf gives the
// path, "" for others), anything else null.
Json WritePrefab(const GameObject& root,
                 const std::function<std::string(const GameObject&)>& prefabPathOf = {});

}  // namespace engine
