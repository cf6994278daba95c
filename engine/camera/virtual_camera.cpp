/*
 * Keeps a candidate view in the object's own transform and reads it back as a CameraPose. The
 * component is registered with the scene's CameraSystem while enabled. UpdateFraming moves and
 * turns the transform, so it has to run before pose() for the result to reflect this frame's
 * targets.
 */
#include "engine/camera/virtual_camera.h"

#include "engine/camera/camera_system.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

CameraPose CameraPose::Lerp(const CameraPose& a, const CameraPose& b, float t) {
  CameraPose p;
  p.position = Vec3::Lerp(a.position, b.position, t);
  p.rotation = Quat::Slerp(a.rotation, b.rotation, t);
  p.fieldOfView = Mathf::Lerp(a.fieldOfView, b.fieldOfView, t);
  return p;
}

CameraPose VirtualCamera::pose() const {
  CameraPose p;
  p.position = transform().position();
  p.rotation = transform().rotation();
  p.fieldOfView = fieldOfView;
  return p;
}

void VirtualCamera::OnEnable() { CameraSystem::Of(*this).Add(*this); }

void VirtualCamera::OnDisable() {
  if (CameraSystem* system = CameraSystem::Find(scene())) system->Remove(*this);
  activationOrder_ = 0;
}

void VirtualCamera::UpdateFraming() {
  // Position comes before rotation because the look direction is measured from the new place.
  if (Transform* f = follow.get()) transform().setPosition(f->position() + followOffset);
  if (Transform* l = lookAt.get()) {
    const Vector3 forward = l->position() - transform().position();
    // Closer than about 0.00001 units there is no dependable direction, so the old rotation stays.
    if (Vec3::SqrMagnitude(forward) > 1e-10f) transform().setRotation(Quat::LookRotation(forward));
  }
}

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
  t.Field("priority", &VirtualCamera::priority)
      .Field("fieldOfView", &VirtualCamera::fieldOfView)
      .Field("follow", &VirtualCamera::follow)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("lookAt", &VirtualCamera::lookAt);
}

}  // namespace engine
