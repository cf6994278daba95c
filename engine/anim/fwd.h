// Names of the anim module's types, for headers that only pass them around.
#pragma once

namespace engine {

class AnimationSystem;
class AnimationClip;
class RuntimeAnimatorController;
class AnimatorController;
class AnimatorOverrideController;
class Animator;
struct AnimatorStateInfo;
struct HumanBone;
class JiggleBones;

}  // namespace engine
