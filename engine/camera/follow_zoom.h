// FollowZoom: beside a VirtualCamera, keeps a target at a steady size on screen by changing the
// camera's field of view: the view's height at the target's distance is held at `width` world
// units, within [minFieldOfView, maxFieldOfView].
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class FollowZoom : public Component {
 public:
  float width = 2;             // world units across the view at the target
  float damping = 1;           // seconds to close nearly all (99%) of a change; 0 or less snaps
  float minFieldOfView = 3;    // degrees; wins over the maximum if they cross
  float maxFieldOfView = 60;   // degrees
  // The framed object; empty uses the virtual camera's lookAt, then its follow.
  Ref<Transform> target;

  // The field of view that frames a target `distance` away, clamped to the range.
  float FieldOfViewFor(float distance) const;

  static void Reflect(TypeBuilder<FollowZoom>& t);

 private:
  friend class CameraSystem;
  void Apply(float deltaTime);

  bool settled_ = false;  // the first update snaps
};

}  // namespace engine
