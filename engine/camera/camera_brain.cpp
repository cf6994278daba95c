/*
 * Moves the real camera to the pose of the chosen virtual camera, easing over when the choice
 * changes. The component enters and leaves the scene's CameraSystem as it is enabled and disabled,
 * and that system calls Drive in each late update. Drive settles a change of camera first, then
 * advances the blend, and last writes the pose and keeps it in output_, where the next blend
 * begins.
 */
#include "engine/camera/camera_brain.h"

#include "engine/camera/camera_system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/math/ease.h"
#include "engine/render/camera.h"

namespace engine {

void CameraBrain::OnEnable() { CameraSystem::Of(*this).Add(*this); }

void CameraBrain::OnDisable() {
  // Find is used rather than Of, so that disabling does not add a system to a scene that has none.
  if (CameraSystem* system = CameraSystem::Find(scene())) system->Remove(*this);
  // Coming back later is a fresh start: the first live camera is cut to.
  live_.reset();
  hasLive_ = false;
  blending_ = false;
}

void CameraBrain::Drive(VirtualCamera* target) {
  if (!target) {
    live_.reset();
    hasLive_ = false;
    blending_ = false;
    return;
  }
  bool started = false;
  // hasLive_ is kept apart from live_ because the old camera may be gone by now; a blend from
  // output_ is still wanted then, not a cut.
  if (!hasLive_ || live_.get() != target) {
    if (hasLive_ && defaultBlend > 0) {
      // Mid-blend, the pose reached is frozen; otherwise the outgoing camera is read while it lasts.
      blendFromCamera_ = blending_ ? Ref<VirtualCamera>() : live_;
      blendFrom_ = output_;
      blendElapsed_ = 0;
      blendDuration_ = defaultBlend;
      blending_ = true;
      started = true;
    } else {
      blending_ = false;
    }
    live_ = target;
    hasLive_ = true;
  }

  CameraPose pose = target->pose();
  if (blending_) {
    // The frame that starts a blend adds no time, so it still shows the outgoing pose.
    if (!started) blendElapsed_ += ignoreTimeScale ? time().unscaledDeltaTime() : time().deltaTime();
    if (VirtualCamera* from = blendFromCamera_.get()) blendFrom_ = from->pose();
    const float t = EvaluateEase(Ease::InOutCubic, blendElapsed_, blendDuration_);
    pose = CameraPose::Lerp(blendFrom_, pose, t);
    if (blendElapsed_ >= blendDuration_) blending_ = false;
  }

  transform().SetPositionAndRotation(pose.position, pose.rotation);
  if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
  output_ = pose;
}

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& t) {
  t.Field("defaultBlend", &CameraBrain::defaultBlend).Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

}  // namespace engine
