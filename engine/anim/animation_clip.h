// AnimationClip: keyframed local position, rotation and scale per bone path, loaded from ".anim"
// JSON files (format in docs/animation.md) as "Animations/<name>".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/math.h"

namespace engine {

class Transform;

struct VectorKey {
  float time = 0;
  Vector3 value{0};
};
struct RotationKey {
  float time = 0;
  Quaternion value{1, 0, 0, 0};
};

// The keys of one bone, named by its path below the animator's object ("" is the object itself).
// Empty key lists leave that property alone. Values between keys are linear (rotations slerp).
struct BoneTrack {
  std::string path;
  std::vector<VectorKey> position;
  std::vector<RotationKey> rotation;
  std::vector<VectorKey> scale;
};

class AnimationClip : public Asset {
 public:
  std::string name;  // the file name without folder and extension ("Walk")
  float length = 0;  // seconds
  bool loop = false;
  std::vector<BoneTrack> tracks;

  // Poses `bones` (one per track, null to skip) at `time` seconds: wrapped into [0, length) when
  // looping, clamped to [0, length] otherwise.
  void Sample(float time, const std::vector<Transform*>& bones) const;
  float WrapTime(float time) const;
};

}  // namespace engine
