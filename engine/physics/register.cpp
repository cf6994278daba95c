/*
 * Enters the physics enums, records and components in the global type registry under the names
 * that content uses. The names for constraint flags are generated, one for each combination of the
 * six axis flags, and handed over as an enum table.
 */
#include "engine/physics/register.h"

#include <string>
#include <vector>

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
// Every combination of constraint flags gets a name ("FreezePositionY, FreezeRotation", position
// flags first), so any value reads and writes back as text.
std::vector<std::pair<std::string, RigidbodyConstraints>> ConstraintNames() {
  using C = RigidbodyConstraints;
  const char* axes = "XYZ";
  std::vector<std::pair<std::string, C>> out;
  out.emplace_back("None", C::None);
  // The six flags sit in bits 1 to 6, so the even numbers from 2 to 126 cover each non-empty
  // combination once.
  for (std::uint32_t bits = 2; bits <= 126; bits += 2) {
    std::vector<std::string> parts;
    // Without this case the full set would come out as "FreezePosition, FreezeRotation".
    if (bits == 126) {
      parts.push_back("FreezeAll");
    } else {
      for (int group = 0; group < 2; ++group) {
        const char* word = group == 0 ? "FreezePosition" : "FreezeRotation";
        // Three bits per group: 14 for position, 112 for rotation.
        const std::uint32_t mask = 14u << (3 * group);
        // A group with all three axes set is written as the bare word, without axis letters.
        if ((bits & mask) == mask) {
          parts.push_back(word);
          continue;
        }
        // For example 20 is 4 + 16: bit 4 is group 0, axis 1 and bit 16 is group 1, axis 0, giving
        // "FreezePositionY, FreezeRotationX".
        for (int axis = 0; axis < 3; ++axis)
          if (bits & (2u << (3 * group + axis))) parts.push_back(std::string(word) + axes[axis]);
      }
    }
    std::string name;
    for (auto& p : parts) name += (name.empty() ? "" : ", ") + p;
    out.emplace_back(name, static_cast<C>(bits));
  }
  return out;
}
}  // namespace

// The strings are the lookup names, so renaming one breaks text that still uses the old name.
void RegisterPhysicsTypes() {
  auto& r = TypeRegistry::Global();
  r.RegisterEnum<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                          {"Acceleration", ForceMode::Acceleration},
                                          {"Impulse", ForceMode::Impulse},
                                          {"VelocityChange", ForceMode::VelocityChange}});
  r.RegisterEnum<RigidbodyConstraints>("RigidbodyConstraints", ConstraintNames());
  r.RegisterEnum<CapsuleDirection>("CapsuleDirection",
                                   {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
  r.RegisterRecord<JointLimits>("JointLimits");
  r.RegisterRecord<JointMotor>("JointMotor");
  r.RegisterComponent<Rigidbody>("Rigidbody");
  r.RegisterComponent<BoxCollider>("BoxCollider");
  r.RegisterComponent<SphereCollider>("SphereCollider");
  r.RegisterComponent<CapsuleCollider>("CapsuleCollider");
  r.RegisterComponent<MeshCollider>("MeshCollider");
  r.RegisterComponent<FixedJoint>("FixedJoint");
  r.RegisterComponent<HingeJoint>("HingeJoint");
  r.RegisterComponent<CharacterJoint>("CharacterJoint");
  r.RegisterComponent<HumanoidRagdoll>("HumanoidRagdoll");
}

}  // namespace engine
