// CameraBrain: sits on the main camera's object and, late in every frame, copies the pose and field
// of view of the live virtual camera of highest priority into its object's transform and Camera.
//
// When the chosen virtual camera changes, the brain blends from where it was to the new one over
// `defaultBlend` seconds with an ease in and out; a change during a blend starts a new blend from
// the pose reached. With no live virtual camera the brain leaves the camera alone (whoever switched
// the virtual cameras off drives it then), and the next one to go live is cut to at once.
#pragma once

#include "engine/camera/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class CameraBrain : public Component {
 public:
  float defaultBlend = 2;        // seconds; 0 or less cuts
  bool ignoreTimeScale = false;  // blend on unscaled time

  // The virtual camera the brain drives towards; null when none is live.
  VirtualCamera* activeVirtualCamera() const { return live_.get(); }
  bool isBlending() const { return blending_; }
  // The pose written in the last late frame (meaningful once the brain has driven the camera).
  const CameraPose& output() const { return output_; }

  static void Reflect(TypeBuilder<CameraBrain>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraSystem;
  void Drive(VirtualCamera* target);

  Ref<VirtualCamera> live_;
  bool hasLive_ = false;
  // The blend in progress: from a camera still read live, or from a frozen pose once it is gone.
  bool blending_ = false;
  Ref<VirtualCamera> blendFromCamera_;
  CameraPose blendFrom_;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  CameraPose output_;
};

}  // namespace engine
