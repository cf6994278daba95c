// Animator: plays the states of a controller on the bones below its object.
//
// Each layer is in one state at a time, at a time in seconds that grows by deltaTime × speed ×
// the state's speed; later layers override the bones earlier ones posed. The AnimationSystem calls
// Update(deltaTime) for every enabled animator in the animation phase of the frame (after the
// Update callbacks, before LateUpdate). Bones are found by path below the animator's object and
// cached; Rebind finds them again.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

enum class HumanBodyBones {
  Hips, Spine, Chest, UpperChest, Neck, Head, Jaw, LeftEye, RightEye,
  LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand,
  RightShoulder, RightUpperArm, RightLowerArm, RightHand,
  LeftUpperLeg, LeftLowerLeg, LeftFoot, LeftToes,
  RightUpperLeg, RightLowerLeg, RightFoot, RightToes,
};

// One entry of the humanoid bone map: which transform (path below the animator) plays the bone.
struct HumanBone {
  HumanBodyBones bone = HumanBodyBones::Hips;
  std::string path;
  static void Reflect(TypeBuilder<HumanBone>& t);
};

struct AnimatorStateInfo {
  std::string name;        // empty when the layer has no state
  float normalizedTime = 0;  // time / clip length: the whole part counts finished plays
  float length = 0;        // seconds of the clip (0 without a clip)
  bool loop = false;
  float speed = 1;         // the state's own speed
};

class Animator : public Component {
 public:
  // The content-set controller; the runtime controller starts as this one.
  std::shared_ptr<AnimatorController> controller;
  std::vector<HumanBone> humanBones;

  const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const;
  // Installs a controller (an override, typically): layers go to their default states at time 0
  // unless the new controller has the same states, in which case each layer keeps its state and
  // time; parameters of the same name and type keep their values.
  void setRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);

  float speed() const { return speed_; }
  void setSpeed(float speed);

  // Switches the layer to the state at `normalizedTime` of its clip; the pose follows at the
  // next Update. An unknown state or layer is logged and ignored.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  // Advances every layer by deltaTime × speed, follows transitions, and poses the bones now.
  void Update(float deltaTime);
  // Finds the bones again (after the hierarchy or the clips changed).
  void Rebind();

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  int layerCount() const;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // The transform mapped to the bone, or null when the map has none or its path is not found.
  Transform* GetBoneTransform(HumanBodyBones bone) const;
  bool isHuman() const { return !humanBones.empty(); }

  static void Reflect(TypeBuilder<Animator>& t);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct LayerState {
    int state = -1;
    float time = 0;  // seconds into the state
  };
  struct Binding {
    const AnimationClip* clip = nullptr;
    std::shared_ptr<AnimationClip> keep;  // keeps the clip (and so the key) alive
    std::vector<Ref<Transform>> bones;
  };
  void ResetLayers();
  void ResetParameters(const std::vector<AnimatorParameter>* previous, const std::vector<float>* values);
  int FindParameter(std::string_view name, AnimatorParameterType type, const char* what) const;
  bool Holds(const AnimatorCondition& c) const;
  void FollowTransitions(int layer);
  Binding& BindingFor(const std::shared_ptr<AnimationClip>& clip);

  std::shared_ptr<RuntimeAnimatorController> runtime_;
  std::vector<LayerState> layers_;
  std::vector<float> values_;  // one per controller parameter
  std::vector<Binding> bindings_;
  std::vector<Transform*> scratch_;
  float speed_ = 1;
};

}  // namespace engine
