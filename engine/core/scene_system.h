// SceneSystem: an engine module (physics, tweens, animation, rendering, input) that the scene
// steps at its place in the frame order:
//   1. OnFrameBegin      platform events and input, UI pointer events
//   2. per fixed step:   FixedUpdate callbacks, OnFixedUpdate (fixed-timing tweens),
//                        OnPhysicsStep (physics, then contact and trigger callbacks),
//                        routines waiting for a fixed step
//   3. Update callbacks, OnUpdate (normal-timing tweens), routines resumed
//   4. OnAnimate
//   5. LateUpdate callbacks, OnLateUpdate (late-timing tweens)
//   6. OnRender
//   7. end-of-frame routines, OnEndOfFrame, deferred destruction
// Systems of one phase run in the order they were added to the scene.
#pragma once

namespace engine {

class Scene;

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void OnFrameBegin() {}
  virtual void OnFixedUpdate() {}
  virtual void OnPhysicsStep() {}
  virtual void OnUpdate() {}
  virtual void OnAnimate() {}
  virtual void OnLateUpdate() {}
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}
};

}  // namespace engine
