// AnimationSystem: the scene system of the animation phase. Every enabled Animator, then every
// enabled JiggleBones (secondary motion on top of the animated pose), is stepped by the frame's
// scaled delta time in OnAnimate. Components register themselves while enabled; add the system
// before content is loaded (scene.AddSystem<AnimationSystem>()).
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_system.h"

namespace engine {

class Animator;
class JiggleBones;
class Scene;

class AnimationSystem final : public SceneSystem {
 public:
  explicit AnimationSystem(Scene& scene) : scene_(scene) {}

  void OnAnimate() override;

  void Add(Animator& animator);
  void Remove(Animator& animator);
  void Add(JiggleBones& jiggle);
  void Remove(JiggleBones& jiggle);
  std::size_t animatorCount() const { return animators_.size(); }

 private:
  Scene& scene_;
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<JiggleBones>> jiggles_;
  bool stepping_ = false;
};

}  // namespace engine
