// JiggleBones: spring-damper secondary motion on a bone chain (a tail, an antenna, a rubber
// cup's stem).
//
// The chain is `root` (or this object) and its first children down to the end. Each bone's tip
// is a particle pulled towards where the pose puts it (stiffness, per second squared), slowed by
// damping (per second) and pulled by gravity (metres per second squared); each bone then turns
// so that its child points at the particle, keeping the bone lengths. Runs after the animators in
// the animation phase. Disabling it puts the bones back in their pose.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace engine {

class JiggleBones : public Component {
 public:
  Ref<Transform> root;
  float stiffness = 120;
  float damping = 8;
  Vector3 gravity{0, 0, 0};

  // Advances the chain by `deltaTime` seconds (in steps of at most 1/120 s for stability).
  void Step(float deltaTime);
  // Bones of the chain as last collected (at enable, or at a step after `root` changed).
  int boneCount() const { return static_cast<int>(bones_.size()); }

  static void Reflect(TypeBuilder<JiggleBones>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Collect();
  void RestorePose();

  Ref<Transform> collectedFrom_;     // the chain's first bone when it was collected
  std::vector<Ref<Transform>> bones_;
  std::vector<Quaternion> base_;     // each bone's pose rotation (local)
  std::vector<Quaternion> written_;  // what this component last wrote (local)
  std::vector<Vector3> particle_, velocity_;
  std::vector<float> length_;        // distance to the parent bone
  bool primed_ = false;
};

}  // namespace engine
