// VirtualCamera: a candidate view for the main camera. Its pose is its own transform, its lens a
// vertical field of view. A camera brain (camera_brain.h) drives the main camera from the live
// virtual camera of highest priority; switching one off (the component or its object) hands over.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace engine {

// What a brain copies into its camera: world pose and vertical field of view (degrees).
struct CameraPose {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  float fieldOfView = 60;

  // Position and field of view linearly, rotation the shortest way; t clamped to [0, 1].
  static CameraPose Lerp(const CameraPose& a, const CameraPose& b, float t);
};

class VirtualCamera : public Component {
 public:
  // Higher wins; among equals the one activated last.
  int priority = 10;
  float fieldOfView = 60;  // vertical, degrees
  // When set, each late frame the camera is placed at follow's position + followOffset (world).
  Ref<Transform> follow;
  Vector3 followOffset{0, 0, 0};
  // When set, each late frame the camera turns to face it (world up).
  Ref<Transform> lookAt;

  CameraPose pose() const;
  // Order of the last activation among the scene's virtual cameras (larger is later); 0 while not live.
  std::uint64_t activationOrder() const { return activationOrder_; }

  static void Reflect(TypeBuilder<VirtualCamera>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraSystem;
  // Applies follow and lookAt.
  void UpdateFraming();

  std::uint64_t activationOrder_ = 0;
};

}  // namespace engine
