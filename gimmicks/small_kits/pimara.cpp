/*
 * Sets props, rings of objects and a shaken target going at start-up. Both attach components share
 * one Start, which asks the virtual Bone() where to hang the prop, so AttachToHand changes only
 * the bone and the error text. The carousel places its objects once in Start and from then on
 * turns their current positions each frame, with no running angle kept. The shake is handed to an
 * endless tween in Start and needs no update of its own.
 */
#include "gimmicks/small_kits/pimara.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/math/ease.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace Pimara {

namespace {

// Null stands for an unset model as well as for one without an animator, so each Bone() needs a
// single test.
engine::Animator* AnimatorOf(const engine::Ref<engine::GameObject>& model) {
  engine::GameObject* m = model.get();
  return m ? m->GetComponentInChildren<engine::Animator>(true) : nullptr;
}

}  // namespace

// ---- attached props ----

void AttachToHead::Reflect(engine::TypeBuilder<AttachToHead>& t) {
  t.Field("humanoidModel", &AttachToHead::humanoidModel)
      .Field("objectToAttach", &AttachToHead::objectToAttach)
      .Field("positionOffset", &AttachToHead::positionOffset)
      .Field("rotationOffset", &AttachToHead::rotationOffset);
}

engine::Transform* AttachToHead::Bone() const {
  engine::Animator* a = AnimatorOf(humanoidModel);
  return a ? a->GetBoneTransform(engine::HumanBodyBones::Head) : nullptr;
}

const char* AttachToHead::MissingBoneMessage() const { return "Headボーンが見つかりません。"; }

void AttachToHead::Start() {
  if (!humanoidModel || !objectToAttach) {
    engine::Debug::LogError("ヒューマノイドモデルまたはオブジェクトがアサインされていません。");
    return;
  }
  engine::Transform* bone = Bone();
  if (!bone) {
    // The path tells which object in the scene has the problem, as the message alone is the same
    // for all of them.
    engine::Debug::LogError(std::string(MissingBoneMessage()) + " (" + transform().GetPath() + ")");
    return;
  }
  engine::Transform& prop = objectToAttach->transform();
  // The parent is set before the offsets because those are local values: written first, they would
  // be measured from the old parent.
  prop.SetParent(bone, false);
  prop.SetLocalPositionAndRotation(positionOffset, engine::Quat::Euler(rotationOffset));
  // A prop with a body of its own would fall off its bone.
  if (auto* body = objectToAttach->GetComponent<engine::Rigidbody>()) body->setIsKinematic(true);
}

void AttachToHand::Reflect(engine::TypeBuilder<AttachToHand>& t) {
  // Base brings in the fields AttachToHead registers, so only the hand switch is added here.
  t.Base<AttachToHead>().Field("attachToLeftHand", &AttachToHand::attachToLeftHand);
}

engine::Transform* AttachToHand::Bone() const {
  engine::Animator* a = AnimatorOf(humanoidModel);
  return a ? a->GetBoneTransform(attachToLeftHand ? engine::HumanBodyBones::LeftHand : engine::HumanBodyBones::RightHand)
           : nullptr;
}

const char* AttachToHand::MissingBoneMessage() const { return "Handボーンが見つかりません。"; }

// ---- carousel ----

void CarouselMovement::Reflect(engine::TypeBuilder<CarouselMovement>& t) {
  t.Field("objects", &CarouselMovement::objects)
      .Field("centerPoint", &CarouselMovement::centerPoint)
      .Field("radius", &CarouselMovement::radius)
      .Field("speed", &CarouselMovement::speed)
      .Field("angleOffset", &CarouselMovement::angleOffset)
      .Check([](const CarouselMovement& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(c.centerPoint, "centerPoint", out);
        // Start returns on a reported problem, so an empty list does not reach its division by
        // objects.size().
        if (c.objects.empty()) out.push_back({"objects", "is empty"});
      });
}

namespace {

// Moves an object and the body it carries; a killed enemy is left to fall as a ragdoll.
void Place(engine::GameObject& o, const engine::Vector3& at) {
  if (const Enemy* e = o.GetComponent<Enemy>(); e && e->killed) return;
  o.transform().setPosition(at);
  // The body is given the same point as the transform, so that the two agree on where the object
  // is.
  if (auto* body = o.GetComponent<engine::Rigidbody>()) body->setPosition(at);
}

}  // namespace

void CarouselMovement::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  ready_ = true;
  // Replaces any value loaded for the field: 4 objects give 90, so they stand at 0, 90, 180 and
  // 270 degrees. A null entry still counts and leaves a gap in the ring.
  angleOffset = 360.0f / static_cast<float>(objects.size());
  const engine::Vector3 c = centerPoint->transform().position();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    engine::GameObject* o = objects[i].get();
    if (!o) continue;
    const float a = engine::Mathf::Deg2Rad * angleOffset * static_cast<float>(i);
    // The object's own y is taken as its height over the centre: y 2 with the centre at y 1 ends
    // at 3. With radius 5 and a 90 degree slot, x stays at the centre's and z is 5 beyond it.
    Place(*o, {c.x + radius * std::cos(a), o->transform().position().y + c.y, c.z + radius * std::sin(a)});
  }
}

void CarouselMovement::Update() {
  if (!ready_ || !centerPoint) return;
  const engine::Vector3 c = centerPoint->transform().position();
  // A speed of 90 over a 0.02 s frame turns by 1.8 degrees. Turning the offset about the up axis
  // keeps its height and its distance from the centre.
  const engine::Quaternion turn = engine::Quat::AngleAxis(speed * time().deltaTime(), engine::kVectorUp);
  for (const auto& ref : objects)
    if (engine::GameObject* o = ref.get()) Place(*o, c + engine::Quat::Rotate(turn, o->transform().position() - c));
}

// ---- shake ----

void ShakePosition::Reflect(engine::TypeBuilder<ShakePosition>& t) {
  t.Field("target", &ShakePosition::target)
      .Field("duration", &ShakePosition::duration)
      .Field("strength", &ShakePosition::strength)
      .Field("vibrato", &ShakePosition::vibrato)
      .Field("randomness", &ShakePosition::randomness)
      .Field("fadeOut", &ShakePosition::fadeOut)
      .Check([](const ShakePosition& s, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(s.target, "target", out);
      });
}

void ShakePosition::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  engine::Transform& t = target->transform();
  // Read before the tween is made, since the tween then changes this same local position.
  rest_ = t.localPosition();
  engine::Ref<engine::Transform> held(t);
  // A shake always moves about where the target stood when it began.
  shake = engine::Tween::ShakePosition(t, duration, strength, vibrato, randomness, fadeOut, true)
              .SetEase(engine::Ease::Linear)
              .SetLoops(-1, engine::LoopType::Restart)
              .OnComplete([held, rest = rest_] {
                // Endless loops do not complete by themselves, so this runs when completion is
                // asked for. The target may be gone by then, which is why a Ref is captured and
                // tested.
                if (engine::Transform* h = held.get()) h->setLocalPosition(rest);
              });
}

}  // namespace Pimara
