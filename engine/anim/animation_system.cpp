/*
 * Keeps the lists of enabled animators and jiggle bones and steps them once per OnAnimate,
 * animators first so that jiggle works on the finished pose. Add ignores an object that is already
 * listed. The stepping_ flag lets components leave during a pass without disturbing the loops.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/jiggle_bones.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
template <class T>
void AddTo(std::vector<Ref<T>>& list, T& item) {
  const Ref<T> ref(item);
  if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}
template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T& item, bool stepping) {
  const Ref<T> ref(item);
  // During a pass entries are only emptied, since erasing would shift the ones OnAnimate reaches
  // by index; it erases them at its end.
  for (auto& r : list)
    if (r == ref) r.reset();
  if (!stepping) std::erase_if(list, [](const Ref<T>& r) { return r.handle().index == 0; });
}
}  // namespace

void AnimationSystem::Add(Animator& animator) { AddTo(animators_, animator); }
void AnimationSystem::Remove(Animator& animator) { RemoveFrom(animators_, animator, stepping_); }
void AnimationSystem::Add(JiggleBones& jiggle) { AddTo(jiggles_, jiggle); }
void AnimationSystem::Remove(JiggleBones& jiggle) { RemoveFrom(jiggles_, jiggle, stepping_); }

void AnimationSystem::OnAnimate() {
  const float dt = scene_.time().deltaTime();
  stepping_ = true;
  // Components enabled during the pass join at the end and are stepped from the next frame.
  const std::size_t animators = animators_.size();
  for (std::size_t i = 0; i < animators; ++i)
    if (Animator* a = animators_[i].get(); a && a->isActiveAndEnabled()) a->Update(dt);
  // Counted after the animators ran, so jiggle bones enabled by an animator's step still move this
  // frame.
  const std::size_t jiggles = jiggles_.size();
  for (std::size_t i = 0; i < jiggles; ++i)
    if (JiggleBones* j = jiggles_[i].get(); j && j->isActiveAndEnabled()) j->Step(dt);
  stepping_ = false;
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
  std::erase_if(jiggles_, [](const Ref<JiggleBones>& r) { return !r; });
}

}  // namespace engine
