/*
 * Holds a scene's live cameras, brains and impulse listeners as plain pointers it does not own,
 * and runs them in a fixed order. Components must pair Add with Remove, or a list would keep a
 * dead pointer. OnLateUpdate lets the virtual cameras settle before it picks one for the brains,
 * and impulses are applied after the brains have written their poses.
 */
#include "engine/camera/camera_system.h"

#include <algorithm>

#include "engine/camera/camera_brain.h"
#include "engine/camera/follow_zoom.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/scene.h"

namespace engine {

CameraSystem& CameraSystem::Of(Scene& scene) {
  // Created on first use; Find below only looks, and may return null.
  if (auto* s = scene.GetSystem<CameraSystem>()) return *s;
  return scene.AddSystem<CameraSystem>(scene);
}

CameraSystem& CameraSystem::Of(const Component& component) { return Of(component.scene()); }

CameraSystem* CameraSystem::Find(const Scene& scene) { return scene.GetSystem<CameraSystem>(); }

namespace {
template <class T>
void Erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

void CameraSystem::Add(CameraBrain& brain) {
  // Erasing first keeps one entry per object even if it is added twice.
  Erase(brains_, &brain);
  brains_.push_back(&brain);
}
void CameraSystem::Remove(CameraBrain& brain) { Erase(brains_, &brain); }
void CameraSystem::Add(ImpulseListener& listener) {
  Erase(listeners_, &listener);
  listeners_.push_back(&listener);
}
void CameraSystem::Remove(ImpulseListener& listener) { Erase(listeners_, &listener); }

void CameraSystem::Add(VirtualCamera& camera) {
  // Adding a camera again moves it to the end with a fresh number, so it counts as the latest
  // activated.
  Erase(cameras_, &camera);
  camera.activationOrder_ = ++activations_;
  cameras_.push_back(&camera);
}

void CameraSystem::Remove(VirtualCamera& camera) { Erase(cameras_, &camera); }

VirtualCamera* CameraSystem::Highest() const {
  VirtualCamera* best = nullptr;
  // With priorities 10, 20, 20 in list order, the third camera wins.
  for (VirtualCamera* c : cameras_)  // activation order: a later equal wins
    if (!best || c->priority >= best->priority) best = c;
  return best;
}

void CameraSystem::AddImpulse(const Impulse& impulse) { impulses_.push_back(impulse); }

Vector3 CameraSystem::ImpulseOffset() const {
  Vector3 sum{0, 0, 0};
  for (const Impulse& i : impulses_) sum += EvaluateImpulse(i.shape, i.elapsed / i.duration, i.velocity);
  return sum;
}

void CameraSystem::OnFrameBegin() {
  for (ImpulseListener* l : listeners_) l->Restore();
}

void CameraSystem::OnLateUpdate() {
  const float dt = scene_.time().deltaTime();
  // Callbacks below may switch cameras; walk copies.
  const std::vector<VirtualCamera*> cameras = cameras_;
  for (VirtualCamera* c : cameras) c->UpdateFraming();
  // Zooms run before any brain reads a pose, so a lens change shows in the same frame.
  for (VirtualCamera* c : cameras)
    if (FollowZoom* zoom = c->GetComponent<FollowZoom>(); zoom && zoom->isActiveAndEnabled()) zoom->Apply(dt);

  // Chosen after the framing and zoom steps, so a camera switched by their callbacks already
  // counts.
  VirtualCamera* target = Highest();
  const std::vector<CameraBrain*> brains = brains_;
  for (CameraBrain* b : brains) b->Drive(target);

  // Finished impulses are removed before the sum is taken: one lasting 0.5 s adds nothing once its
  // elapsed time reaches 0.5. This also drops an impulse of zero duration before ImpulseOffset
  // divides by it here.
  for (Impulse& i : impulses_) i.elapsed += dt;
  std::erase_if(impulses_, [](const Impulse& i) { return i.elapsed >= i.duration; });
  const Vector3 offset = ImpulseOffset();
  const std::vector<ImpulseListener*> listeners = listeners_;
  for (ImpulseListener* l : listeners) {
    l->Restore();  // a listener that went live this frame has nothing applied yet
    l->Apply(offset);
  }
}

}  // namespace engine
