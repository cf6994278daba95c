// HumanoidRagdoll: builds a segmented humanoid of simple shapes for content to use.
//
// In Awake (or when Build is called) it creates, under its object, eleven parts in a bone
// hierarchy: Pelvis (box) / Spine (box) / Head (sphere), Spine / UpperArm_L, _R / LowerArm_L, _R
// (capsules along x, arms spread), Pelvis / UpperLeg_L, _R / LowerLeg_L, _R (capsules along y).
// Each part has a Rigidbody and a collider; every part but the pelvis has a CharacterJoint to its
// parent part. The figure stands on the object's origin, `height` tall, facing +z. An object that
// already has a child named "Pelvis" is taken as built (prefabs may store the parts).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/fwd.h"

namespace engine {

class HumanoidRagdoll final : public Component {
 public:
  float height = 1.8f;     // metres, feet to the top of the head
  float totalMass = 20;    // kilograms, shared out by body part
  float drag = 0;
  float angularDrag = 0.05f;
  int partLayer = -1;      // layer of the parts; -1 keeps this object's layer
  bool buildOnAwake = true;

  // Builds the parts unless they exist. Returns false (logged) for a non-positive size or mass.
  bool Build();
  bool built() const;

  // The parts in building order (pelvis first); empty until built.
  std::vector<Rigidbody*> bodies() const;
  std::vector<Collider*> colliders() const;
  std::vector<CharacterJoint*> joints() const;

  static const std::vector<std::string>& PartNames();
  static void Reflect(TypeBuilder<HumanoidRagdoll>& t);

 protected:
  void Awake() override;
};

}  // namespace engine
