/*
 * Connects the animation types to the engine's global registries: the type registry receives the
 * bone enum, the bone record and two components, and Resources receives one loader per file
 * extension. Both loaders work in two stages, with ParseJson turning the bytes into a Json tree
 * and a reader function building the asset from it. A null from either stage is passed on as the
 * loader's result.
 */
#include "engine/anim/register.h"

#include "engine/anim/anim_json.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/jiggle_bones.h"
#include "engine/core/json_asset.h"
#include "engine/core/json_read.h"
#include "engine/core/type_builder.h"
#include "engine/core/resources.h"

namespace engine {

namespace {
// The returned Asset is only a success marker: callers test it for null and drop it, while the
// document itself leaves through `out`. On a parse error the message goes to `ctx` and `out` is
// left untouched.
std::shared_ptr<Asset> ParseJson(const LoadInput& in, ReadContext& ctx, Json& out) {
  std::string error;
  std::optional<Json> parsed = ReadJson<Json>(in.bytes, &error);
  if (!parsed) {
    ctx.Error(error);
    return nullptr;
  }
  out = std::move(*parsed);
  return std::make_shared<Asset>();
}
}  // namespace

void RegisterAnimTypes() {
  auto& registry = TypeRegistry::Global();
  registry.RegisterEnum<HumanBodyBones>(
      "HumanBodyBones",
      {{"Hips", HumanBodyBones::Hips},           {"Spine", HumanBodyBones::Spine},
       {"Chest", HumanBodyBones::Chest},         {"UpperChest", HumanBodyBones::UpperChest},
       {"Neck", HumanBodyBones::Neck},           {"Head", HumanBodyBones::Head},
       {"Jaw", HumanBodyBones::Jaw},             {"LeftEye", HumanBodyBones::LeftEye},
       {"RightEye", HumanBodyBones::RightEye},   {"LeftShoulder", HumanBodyBones::LeftShoulder},
       {"LeftUpperArm", HumanBodyBones::LeftUpperArm}, {"LeftLowerArm", HumanBodyBones::LeftLowerArm},
       {"LeftHand", HumanBodyBones::LeftHand},   {"RightShoulder", HumanBodyBones::RightShoulder},
       {"RightUpperArm", HumanBodyBones::RightUpperArm}, {"RightLowerArm", HumanBodyBones::RightLowerArm},
       {"RightHand", HumanBodyBones::RightHand}, {"LeftUpperLeg", HumanBodyBones::LeftUpperLeg},
       {"LeftLowerLeg", HumanBodyBones::LeftLowerLeg}, {"LeftFoot", HumanBodyBones::LeftFoot},
       {"LeftToes", HumanBodyBones::LeftToes},   {"RightUpperLeg", HumanBodyBones::RightUpperLeg},
       {"RightLowerLeg", HumanBodyBones::RightLowerLeg}, {"RightFoot", HumanBodyBones::RightFoot},
       {"RightToes", HumanBodyBones::RightToes}});
  registry.RegisterRecord<HumanBone>("HumanBone");
  registry.RegisterComponent<Animator>("Animator");
  registry.RegisterComponent<JiggleBones>("JiggleBones");

  Resources::RegisterLoader<AnimationClip>({".anim"}, [](const LoadInput& in, ReadContext& ctx) -> std::shared_ptr<Asset> {
    Json json;
    if (!ParseJson(in, ctx, json)) return nullptr;
    auto clip = ReadAnimationClip(json, ctx);
    if (clip) {
      // The clip is named after the last path segment: "characters/run" has its slash at index 10,
      // so the name is "run". A path without a slash is used whole, and an extension, if the path
      // has one, stays in the name.
      const auto slash = in.resourcePath.find_last_of('/');
      clip->name = slash == std::string::npos ? in.resourcePath : in.resourcePath.substr(slash + 1);
    }
    return clip;
  });
  Resources::RegisterLoader<AnimatorController>(
      {".controller"}, [](const LoadInput& in, ReadContext& ctx) -> std::shared_ptr<Asset> {
        Json json;
        if (!ParseJson(in, ctx, json)) return nullptr;
        return ReadAnimatorController(json, ctx);
      });
}

}  // namespace engine
