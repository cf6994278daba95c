// CameraSystem: the scene system that runs virtual cameras, brains and impulses.
//
// Reach it through the scene: CameraSystem::Of(scene) adds one when the scene has none (the
// camera components do so when they go live). Each frame:
//   OnFrameBegin   listeners take off last frame's impulse offset
//   OnLateUpdate   virtual cameras frame their targets, follow zooms adjust the lens, brains
//                  drive their cameras, impulses advance and listeners add their offset
// so the main camera moves after every LateUpdate callback and before rendering.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/camera/impulse.h"
#include "engine/core/scene_system.h"

namespace engine {

class Scene;
class Component;
class VirtualCamera;
class CameraBrain;
class ImpulseListener;

class CameraSystem final : public SceneSystem {
 public:
  explicit CameraSystem(Scene& scene) : scene_(scene) {}

  static CameraSystem& Of(Scene& scene);
  static CameraSystem& Of(const Component& component);
  static CameraSystem* Find(const Scene& scene);

  void OnFrameBegin() override;
  void OnLateUpdate() override;

  // Live virtual cameras in order of activation.
  const std::vector<VirtualCamera*>& liveCameras() const { return cameras_; }
  // The live virtual camera of highest priority, the latest activated among equals; null if none.
  VirtualCamera* Highest() const;

  void AddImpulse(const Impulse& impulse);
  std::size_t impulseCount() const { return impulses_.size(); }
  // Sum of the running impulses at their current progress.
  Vector3 ImpulseOffset() const;

 private:
  friend class VirtualCamera;
  friend class CameraBrain;
  friend class ImpulseListener;

  void Add(VirtualCamera& camera);
  void Remove(VirtualCamera& camera);
  void Add(CameraBrain& brain);
  void Remove(CameraBrain& brain);
  void Add(ImpulseListener& listener);
  void Remove(ImpulseListener& listener);

  Scene& scene_;
  std::vector<VirtualCamera*> cameras_;  // removed on OnDisable, so never dangling
  std::vector<CameraBrain*> brains_;
  std::vector<ImpulseListener*> listeners_;
  std::vector<Impulse> impulses_;
  std::uint64_t activations_ = 0;
};

}  // namespace engine
