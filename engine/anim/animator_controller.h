// Animator controllers: the states an animator can be in, their clips, the parameters content
// sets, and the transitions those parameters drive. Loaded from ".controller" JSON files (format in
// docs/animation.md). An override controller wraps another and replaces the clip of named states.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/asset.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
// If / IfNot test a bool or trigger; the others compare a float or int with the threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  // bools and triggers: non-zero is set
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

// Switches at once (no cross-fade) from `from` (-1: any other state) to `to` when every condition
// holds and, if exitTime >= 0, the state has reached that normalised time. Triggers it tests are
// consumed.
struct AnimatorTransition {
  int from = -1;
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  float exitTime = -1;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // may be empty: the state poses nothing
  float speed = 1;
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindState(std::string_view name) const;  // -1 when absent
};

class RuntimeAnimatorController : public Asset {
 public:
  virtual const std::vector<AnimatorLayer>& layers() const = 0;
  virtual const std::vector<AnimatorParameter>& parameters() const = 0;
  // The clip the state plays; an override answers with its replacement.
  virtual std::shared_ptr<AnimationClip> ClipOf(int layer, int state) const;
};

class AnimatorController : public RuntimeAnimatorController {
 public:
  std::vector<AnimatorLayer> layerList;
  std::vector<AnimatorParameter> parameterList;

  const std::vector<AnimatorLayer>& layers() const override { return layerList; }
  const std::vector<AnimatorParameter>& parameters() const override { return parameterList; }

  // A controller of one layer with one state per clip, the first being the default; for code and
  // tests that need no transitions.
  static std::shared_ptr<AnimatorController> Simple(
      std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> states);
};

// Same states, parameters and transitions as its base; named states play other clips.
class AnimatorOverrideController : public RuntimeAnimatorController {
 public:
  explicit AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> base);

  const std::shared_ptr<RuntimeAnimatorController>& baseController() const { return base_; }
  // Every state of that name, in every layer, plays `clip` (empty restores the base's clip).
  void SetClip(std::string_view stateName, std::shared_ptr<AnimationClip> clip);
  std::shared_ptr<AnimationClip> GetClip(std::string_view stateName) const;

  const std::vector<AnimatorLayer>& layers() const override;
  const std::vector<AnimatorParameter>& parameters() const override;
  std::shared_ptr<AnimationClip> ClipOf(int layer, int state) const override;

 private:
  std::shared_ptr<RuntimeAnimatorController> base_;
  std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> overrides_;
};

}  // namespace engine
