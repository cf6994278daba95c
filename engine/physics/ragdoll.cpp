/*
 * Builds a jointed figure from a fixed table of parts, in which each row gives a part's parent,
 * placement, shape, mass share and joint limits for a 1.8 m figure. Build walks the table twice,
 * first creating objects, colliders and bodies, then joining each part to its parent's body. No
 * pointers to the parts are kept: the list methods find them again by name at each call, so they
 * also work for parts that were stored with the object. The pelvis alone decides whether the
 * figure counts as built.
 */
#include "engine/physics/ragdoll.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

enum class Shape { Box, Sphere, CapsuleX, CapsuleY };

// One row of the table. Lengths are scaled by Build to the wanted height, while angles are used as
// they stand.
struct PartSpec {
  const char* name;
  // A parent must come before its children in the table, since Build looks up its transform while
  // creating the child.
  int parent;            // index in the table, -1 for the root part
  // Offsets add up along the chain: 0.95 - 0.05 - 0.45 puts the lower leg's origin 0.45 above the
  // figure's origin.
  Vector3 offset;        // from the parent part's origin, for a 1.8 m figure
  Shape shape;
  Vector3 size;          // box: size; sphere: x radius; capsule: x radius, y height
  Vector3 center;        // collider centre in the part
  // Fraction of totalMass. The shares add up to 1, so changing one means adjusting others to keep
  // the total.
  float massShare;
  // Joint: twist axis, swing axis, twist range, swing limits (degrees).
  Vector3 axis, swingAxis;
  // Left and right arms share their axes, so their twist ranges are mirrored: -70 to 10 on the
  // left is -10 to 70 on the right.
  float lowTwist, highTwist, swing1, swing2;
};

// Left is -x. Arms are spread along x, legs hang along -y.
const PartSpec kParts[] = {
    {"Pelvis", -1, {0, 0.95f, 0}, Shape::Box, {0.32f, 0.2f, 0.2f}, {0, 0, 0}, 0.15f, {}, {}, 0, 0, 0, 0},
    {"Spine", 0, {0, 0.1f, 0}, Shape::Box, {0.34f, 0.42f, 0.2f}, {0, 0.21f, 0}, 0.20f, {1, 0, 0}, {0, 0, 1}, -20, 20, 10, 20},
    {"Head", 1, {0, 0.45f, 0}, Shape::Sphere, {0.12f, 0, 0}, {0, 0.12f, 0}, 0.08f, {1, 0, 0}, {0, 0, 1}, -40, 25, 25, 25},
    {"UpperArm_L", 1, {-0.2f, 0.38f, 0}, Shape::CapsuleX, {0.05f, 0.3f, 0}, {-0.15f, 0, 0}, 0.04f, {0, 0, 1}, {0, 1, 0}, -70, 10, 50, 50},
    {"LowerArm_L", 3, {-0.3f, 0, 0}, Shape::CapsuleX, {0.045f, 0.28f, 0}, {-0.14f, 0, 0}, 0.03f, {0, 1, 0}, {0, 0, 1}, -90, 5, 5, 5},
    {"UpperArm_R", 1, {0.2f, 0.38f, 0}, Shape::CapsuleX, {0.05f, 0.3f, 0}, {0.15f, 0, 0}, 0.04f, {0, 0, 1}, {0, 1, 0}, -10, 70, 50, 50},
    {"LowerArm_R", 5, {0.3f, 0, 0}, Shape::CapsuleX, {0.045f, 0.28f, 0}, {0.14f, 0, 0}, 0.03f, {0, 1, 0}, {0, 0, 1}, -5, 90, 5, 5},
    {"UpperLeg_L", 0, {-0.1f, -0.05f, 0}, Shape::CapsuleY, {0.07f, 0.45f, 0}, {0, -0.225f, 0}, 0.12f, {1, 0, 0}, {0, 0, 1}, -20, 70, 30, 30},
    {"LowerLeg_L", 7, {0, -0.45f, 0}, Shape::CapsuleY, {0.06f, 0.45f, 0}, {0, -0.225f, 0}, 0.095f, {1, 0, 0}, {0, 0, 1}, -80, 5, 5, 5},
    {"UpperLeg_R", 0, {0.1f, -0.05f, 0}, Shape::CapsuleY, {0.07f, 0.45f, 0}, {0, -0.225f, 0}, 0.12f, {1, 0, 0}, {0, 0, 1}, -20, 70, 30, 30},
    {"LowerLeg_R", 9, {0, -0.45f, 0}, Shape::CapsuleY, {0.06f, 0.45f, 0}, {0, -0.225f, 0}, 0.095f, {1, 0, 0}, {0, 0, 1}, -80, 5, 5, 5},
};
constexpr int kPartCount = sizeof(kParts) / sizeof(kParts[0]);

// Tries this level first, then goes depth-first through the children, because parts are nested
// (Head sits under Spine, under Pelvis). The first match wins, so another object with a part's
// name below the figure could be returned instead.
Transform* FindPart(const Transform& root, const std::string& name) {
  if (Transform* t = root.Find(name)) return t;
  for (Transform* c : root.children())
    if (Transform* t = FindPart(*c, name)) return t;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& HumanoidRagdoll::PartNames() {
  // Filled once, on the first call, in table order; the returned reference stays valid afterwards.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const PartSpec& p : kParts) n.emplace_back(p.name);
    return n;
  }();
  return names;
}

void HumanoidRagdoll::Reflect(TypeBuilder<HumanoidRagdoll>& t) {
  t.Field("height", &HumanoidRagdoll::height)
      .Field("totalMass", &HumanoidRagdoll::totalMass)
      .Field("drag", &HumanoidRagdoll::drag)
      .Field("angularDrag", &HumanoidRagdoll::angularDrag)
      .Field("partLayer", &HumanoidRagdoll::partLayer)
      .Field("buildOnAwake", &HumanoidRagdoll::buildOnAwake)
      .Method("Build", &HumanoidRagdoll::Build);
}

void HumanoidRagdoll::Awake() {
  if (buildOnAwake) Build();
}

// Looks for the pelvis alone, so a figure that has lost other parts still counts as built.
bool HumanoidRagdoll::built() const { return transform().Find("Pelvis") != nullptr; }

bool HumanoidRagdoll::Build() {
  // An existing figure is left as it is, even if height or mass has changed since.
  if (built()) return true;
  // All checks come before the first object is created, so a failed Build leaves no partial figure
  // behind. The negated comparisons also refuse NaN.
  if (!(height > 0) || !std::isfinite(height) || !(totalMass > 0) || !std::isfinite(totalMass)) {
    Debug::LogError("HumanoidRagdoll on '" + transform().GetPath() + "': height and totalMass must be positive");
    return false;
  }
  if (partLayer >= kLayerCount) {
    Debug::LogError("HumanoidRagdoll on '" + transform().GetPath() + "': partLayer out of range");
    return false;
  }
  // A height of 0.9 gives 0.5, so every offset, size and centre is halved.
  const float s = height / 1.8f;
  // Any negative partLayer means the layer of this object.
  const int layer = partLayer >= 0 ? partLayer : gameObject().layer();
  Transform* made[kPartCount] = {};
  Rigidbody* bodies[kPartCount] = {};
  for (int i = 0; i < kPartCount; ++i) {
    const PartSpec& p = kParts[i];
    Transform* parent = p.parent < 0 ? &transform() : made[p.parent];
    GameObject& go = scene().CreateGameObject(p.name, parent);
    go.setLayer(layer);
    // Lengths are scaled one by one, and the transforms' own scale is not touched.
    go.transform().setLocalPosition(p.offset * s);
    made[i] = &go.transform();
    switch (p.shape) {
      case Shape::Box: {
        auto& c = go.AddComponent<BoxCollider>();
        c.setSize(p.size * s);
        c.setCenter(p.center * s);
        break;
      }
      case Shape::Sphere: {
        auto& c = go.AddComponent<SphereCollider>();
        c.setRadius(p.size.x * s);
        c.setCenter(p.center * s);
        break;
      }
      case Shape::CapsuleX:
      case Shape::CapsuleY: {
        auto& c = go.AddComponent<CapsuleCollider>();
        c.setDirection(p.shape == Shape::CapsuleX ? CapsuleDirection::X : CapsuleDirection::Y);
        c.setRadius(p.size.x * s);
        c.setHeight(p.size.y * s);
        c.setCenter(p.center * s);
        break;
      }
    }
    auto& rb = go.AddComponent<Rigidbody>();
    // With the default total of 20, the pelvis gets 20 * 0.15 = 3 kg.
    rb.setMass(totalMass * p.massShare);
    rb.setDrag(drag);
    rb.setAngularDrag(angularDrag);
    bodies[i] = &rb;
  }
  // By this second pass every part is in its rest pose and has its body, so both ends of each
  // joint exist.
  for (int i = 0; i < kPartCount; ++i) {
    const PartSpec& p = kParts[i];
    // The root has nothing to hang from, so eleven parts get ten joints.
    if (p.parent < 0) continue;
    auto& j = made[i]->gameObject().AddComponent<CharacterJoint>();
    j.setAxis(p.axis);
    j.setSwingAxis(p.swingAxis);
    j.setTwistLimits(p.lowTwist, p.highTwist);
    j.setSwingLimits(p.swing1, p.swing2);
    j.setConnectedBody(bodies[p.parent]);
  }
  return true;
}

// Missing parts are skipped rather than returned as null, so an index matches PartNames only while
// the figure is complete.
std::vector<Rigidbody*> HumanoidRagdoll::bodies() const {
  std::vector<Rigidbody*> out;
  for (const PartSpec& p : kParts)
    if (Transform* t = FindPart(transform(), p.name))
      if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) out.push_back(rb);
  return out;
}

std::vector<Collider*> HumanoidRagdoll::colliders() const {
  std::vector<Collider*> out;
  for (const PartSpec& p : kParts)
    if (Transform* t = FindPart(transform(), p.name))
      if (auto* c = t->gameObject().GetComponent<Collider>()) out.push_back(c);
  return out;
}

// Build gives the pelvis no joint, so this list runs one behind bodies(): the left upper arm is
// bodies()[3] but joints()[2].
std::vector<CharacterJoint*> HumanoidRagdoll::joints() const {
  std::vector<CharacterJoint*> out;
  for (const PartSpec& p : kParts)
    if (Transform* t = FindPart(transform(), p.name))
      if (auto* j = t->gameObject().GetComponent<CharacterJoint>()) out.push_back(j);
  return out;
}

}  // namespace engine
