/*
 * Starts endless tweens in Start and leaves them to run, with no per-frame code of its own. The
 * clock hand and the ring share one helper that turns an object, or its Rigidbody, on the physics
 * step, and they keep the returned tween so that Kill can stop it. The saucer and the mouth start
 * plain rotation tweens and keep no handle. Components with required references check them first
 * and start nothing when a problem is reported.
 */
#include "gimmicks/motion_scripts/spinners.h"

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/rigidbody.h"

namespace {

// Turns `turned` from its local angles (read when the turn first starts) to `to` in Euler degrees,
// beyond 360° as given, restarting for ever on the physics step. A body turns through MoveRotation,
// so a kinematic hand sweeps what stands in its way.
engine::Tween LoopLocalTurn(engine::Transform& turned, engine::Rigidbody* body, const engine::Vector3& to,
                            float duration, engine::Ease ease) {
  // The getter and setter below run long after this call has returned, so they hold Refs and test
  // them at each use instead of keeping raw pointers.
  engine::Ref<engine::Transform> held(turned);
  engine::Ref<engine::Rigidbody> heldBody = body ? engine::Ref<engine::Rigidbody>(*body) : engine::Ref<engine::Rigidbody>();
  // Tweening the Euler numbers instead of a quaternion keeps whole turns: from 0 to 720 the object
  // goes round twice, while a quaternion blend would see two equal rotations.
  return engine::Tween::To<engine::Vector3>(
             turned.gameObject().scene(), [held] { return held ? held->localEulerAngles() : engine::kVectorZero; },
             [held, heldBody](engine::Vector3 angles) {
               engine::Transform* t = held.get();
               if (!t) return;
               const engine::Quaternion local = engine::Quat::Euler(angles);
               if (engine::Rigidbody* b = heldBody.get()) {
                 // MoveRotation takes a world rotation but the tween works in local angles, so the
                 // parent's current rotation goes on the left. A parent at 90° about y and a local
                 // 30° about y send the body to 120°.
                 b->MoveRotation(t->parent() ? t->parent()->rotation() * local : local);
               } else {
                 t->setLocalRotation(local);
               }
             },
             to, duration)
      .SetEase(ease)
      .SetLoops(-1, engine::LoopType::Restart)
      .SetUpdate(engine::UpdateType::Fixed)
      .SetTarget(turned);
}

}  // namespace

// ---- clock ----

void bs_2_clock::Reflect(engine::TypeBuilder<bs_2_clock>& t) {
  t.Field("longHand", &bs_2_clock::longHand)
      .Field("_rotation", &bs_2_clock::_rotation)
      .Field("_duration", &bs_2_clock::_duration)
      .Field("_ease", &bs_2_clock::_ease)
      .Method("Kill", &bs_2_clock::Kill)
      .Check([](const bs_2_clock& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Rigidbody>(c.longHand, "longHand", out);
      });
}

void bs_2_clock::Start() {
  // Must come before the cast below, whose result is used without a null test.
  if (engine::ReportFieldProblems(*this)) return;
  auto* body = engine::As<engine::Rigidbody>(longHand);
  tween = LoopLocalTurn(body->transform(), body, _rotation, _duration, _ease);
}

void bs_2_clock::Kill() {
  tween.Kill();
  scene().Destroy(*this);
}

// ---- ring ----

void Ring::Reflect(engine::TypeBuilder<Ring>& t) {
  t.Field("_rotation", &Ring::_rotation)
      .Field("_duration", &Ring::_duration)
      .Field("delay", &Ring::delay)
      .Field("_ease", &Ring::_ease)
      .Field("ringChildren", &Ring::ringChildren)
      .Method("Kill", &Ring::Kill);
}

void Ring::Start() {
  // Needs no field check, unlike the clock: without a Rigidbody the helper gets null and writes
  // the local rotation instead.
  tween = LoopLocalTurn(transform(), GetComponent<engine::Rigidbody>(), _rotation, _duration, _ease).SetDelay(delay);
}

void Ring::Kill() {
  tween.Kill();
  scene().Destroy(*this);
}

void RingChild::Reflect(engine::TypeBuilder<RingChild>&) {}

void RingChild::OnTriggerEnter(engine::Collider*) { engine::Debug::Log("わお"); }

// ---- flying saucer ----

void UFO::Reflect(engine::TypeBuilder<UFO>& t) {
  t.Field("lowerBody", &UFO::lowerBody)
      .Field("rotateSpeed", &UFO::rotateSpeed)
      .Check([](const UFO& u, std::vector<engine::FieldProblem>& out) {
        engine::RequireObject(u.lowerBody, "lowerBody", out);
      });
}

void UFO::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // Relative makes 360 an amount added to the starting angle. A full turn ends where it began, so
  // the restart shows no jump.
  engine::Tween::LocalRotate(lowerBody->transform(), {0, 360, 0}, rotateSpeed, engine::RotateMode::FastBeyond360)
      .SetRelative()
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
}

// ---- talking head ----

void BigHead::Reflect(engine::TypeBuilder<BigHead>& t) {
  t.Field("mouthUpBone", &BigHead::mouthUpBone)
      .Field("mouthDownBone", &BigHead::mouthDownBone)
      .Field("mouthUpBoneAnimationLocalPosition", &BigHead::mouthUpBoneAnimationLocalPosition)
      .Field("mouthDownBoneAnimationLocalPosition", &BigHead::mouthDownBoneAnimationLocalPosition)
      .Field("animationDuration", &BigHead::animationDuration)
      .Field("mouthAnimationEase", &BigHead::mouthAnimationEase)
      .Field("eyeMoveZ", &BigHead::eyeMoveZ)
      .Field("isMoveEye", &BigHead::isMoveEye)
      .Check([](const BigHead& h, std::vector<engine::FieldProblem>& out) {
        engine::RequireObject(h.mouthUpBone, "mouthUpBone", out);
        engine::RequireObject(h.mouthDownBone, "mouthDownBone", out);
      });
}

void BigHead::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  auto talk = [this](engine::GameObject& bone, const engine::Vector3& angles) {
    // Yoyo plays every second pass backwards, so one opening and closing takes twice
    // animationDuration, 2 s at the default of 1.
    engine::Tween::LocalRotate(bone.transform(), angles, animationDuration)
        .SetEase(mouthAnimationEase)
        .SetLoops(-1, engine::LoopType::Yoyo);
  };
  talk(*mouthUpBone, mouthUpBoneAnimationLocalPosition);
  talk(*mouthDownBone, mouthDownBoneAnimationLocalPosition);
}
