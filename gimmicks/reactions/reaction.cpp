/*
 * Runs one-shot reactions in two stages: Reaction marks the object as executed and schedules
 * OnComplete after `duration`, and the subclasses put their lasting effect into OnComplete. The
 * enemy and prop reactions also extend Reaction with tweens that fill the wait. A prop then sets
 * off its own list of reactions through ReactAll, which is how one reaction leads to the next.
 * Every delay passes through After to the scene's ReactionSchedule, and `isExecuted` keeps a
 * reaction from starting twice.
 */
#include "gimmicks/reactions/reaction.h"

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "gimmicks/reactions/schedule.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace ruvemoto {

namespace {
// Builds the mask of position freezes for the chosen axes: x and z give FreezePositionX |
// FreezePositionZ, and no axis leaves None. The casts are needed because a scoped enum has no
// built-in bit operators.
engine::RigidbodyConstraints PositionAxes(bool x, bool y, bool z) {
  using C = engine::RigidbodyConstraints;
  auto bits = static_cast<std::uint32_t>(C::None);
  if (x) bits |= static_cast<std::uint32_t>(C::FreezePositionX);
  if (y) bits |= static_cast<std::uint32_t>(C::FreezePositionY);
  if (z) bits |= static_cast<std::uint32_t>(C::FreezePositionZ);
  return static_cast<C>(bits);
}
}  // namespace

// Removes the chosen freezes and keeps all other bits, rotation included. A body frozen in x and y
// and cleared with only `x` stays frozen in y; an axis that is already free stays free.
void ClearPositionFreeze(engine::Rigidbody& body, bool x, bool y, bool z) {
  const auto clear = static_cast<std::uint32_t>(PositionAxes(x, y, z));
  body.setConstraints(static_cast<engine::RigidbodyConstraints>(static_cast<std::uint32_t>(body.constraints()) & ~clear));
}

// Runs the entries in list order. An entry that yields no reaction is skipped, so the ones after
// it still get their turn.
void ReactAll(const std::vector<engine::Ref<engine::Object>>& reactions) {
  // A reaction may destroy objects further down the list; each entry is read when its turn comes.
  for (std::size_t i = 0; i < reactions.size(); ++i)
    if (ReactionObject* r = engine::As<ReactionObject>(reactions[i])) r->Reaction();
}

// Checks each entry on its own and names it by index, so a bad third entry of `cascades` is
// reported as "cascades[2]". An empty list yields no problems.
void RequireReactions(const std::vector<engine::Ref<engine::Object>>& entries, const char* field,
                      std::vector<engine::FieldProblem>& out) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    engine::RequireRef<ReactionObject>(entries[i], std::string(field) + "[" + std::to_string(i) + "]", out);
}

// ---- base ----

void ReactionObject::Reflect(engine::TypeBuilder<ReactionObject>& t) {
  t.Field("duration", &ReactionObject::duration)
      .Field("isExecuted", &ReactionObject::isExecuted)
      .Method("Reaction", &ReactionObject::Reaction);
}

void ReactionObject::Reaction() {
  if (isExecuted) return;
  // The flag is set before anything is scheduled, so a ring of reactions ends: if A sets off B and
  // B sets off A, the second call to A returns at once. It is also a registered field, and content
  // that sets it keeps the reaction from running.
  isExecuted = true;
  After(duration, [this] { OnComplete(); });
}

// The steps given to this method capture a bare `this`, so they must not run once the component is
// gone. The component is handed to the schedule together with its step.
void ReactionObject::After(float seconds, std::function<void()> step) {
  ReactionSchedule::Of(scene()).After(*this, seconds, std::move(step));
}

// ---- simple reactions ----

void ReactionActive::Reflect(engine::TypeBuilder<ReactionActive>& t) {
  t.Base<ReactionObject>().Field("active", &ReactionActive::active);
}
void ReactionActive::OnComplete() { gameObject().SetActive(active); }

void ReactionAnimator::Reflect(engine::TypeBuilder<ReactionAnimator>& t) {
  t.Base<ReactionObject>().Field("stopAnimator", &ReactionAnimator::stopAnimator);
}
void ReactionAnimator::OnComplete() {
  if (!stopAnimator) return;
  // A speed of 0 holds the current pose; the animator itself stays enabled.
  if (auto* animator = GetComponent<engine::Animator>()) animator->setSpeed(0);
}

void ReactionConstraintsUnlocker::Reflect(engine::TypeBuilder<ReactionConstraintsUnlocker>& t) {
  t.Base<ReactionObject>()
      .Field("x", &ReactionConstraintsUnlocker::x)
      .Field("y", &ReactionConstraintsUnlocker::y)
      .Field("z", &ReactionConstraintsUnlocker::z);
}
void ReactionConstraintsUnlocker::OnComplete() {
  if (auto* body = GetComponent<engine::Rigidbody>()) ClearPositionFreeze(*body, x, y, z);
}

void ReactionExplode::Reflect(engine::TypeBuilder<ReactionExplode>& t) { t.Base<ReactionObject>(); }
void ReactionExplode::OnComplete() { engine::FracturePool::Of(scene()).Shatter(gameObject()); }

void ReactionMaterials::Reflect(engine::TypeBuilder<ReactionMaterials>& t) {
  t.Base<ReactionObject>()
      .Field("meshRenderer", &ReactionMaterials::meshRenderer)
      .Field("materials", &ReactionMaterials::materials)
      .Check([](const ReactionMaterials& m, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::MeshRenderer>(m.meshRenderer, "meshRenderer", out);
      });
}
void ReactionMaterials::Start() { engine::ReportFieldProblems(*this); }
void ReactionMaterials::OnComplete() {
  if (engine::MeshRenderer* r = engine::As<engine::MeshRenderer>(meshRenderer)) r->setSharedMaterials(materials);
}

// ---- enemy ----

void ReactionEnemy::Reflect(engine::TypeBuilder<ReactionEnemy>& t) {
  t.Base<ReactionObject>()
      .Field("enemy", &ReactionEnemy::enemy)
      .Field("changePosition", &ReactionEnemy::changePosition)
      .Field("position", &ReactionEnemy::position)
      .Field("changeRotation", &ReactionEnemy::changeRotation)
      .Field("rotationEulerAngles", &ReactionEnemy::rotationEulerAngles)
      .Field("lookAtPlayer", &ReactionEnemy::lookAtPlayer)
      .Field("changeAnimation", &ReactionEnemy::changeAnimation)
      .Field("animationName", &ReactionEnemy::animationName)
      .Field("stopAnimation", &ReactionEnemy::stopAnimation)
      .Field("death", &ReactionEnemy::death)
      .Check([](const ReactionEnemy& r, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(r.enemy, "enemy", out);
      });
}

void ReactionEnemy::Start() { engine::ReportFieldProblems(*this); }

void ReactionEnemy::Reaction() {
  Enemy* target = engine::As<Enemy>(enemy);
  // The executed test is repeated here because the base method returns without telling its caller,
  // and the tweens below would start a second time. With no enemy the method leaves before
  // `isExecuted` is set, so a later call can still run once the reference is filled.
  if (!target || isExecuted) return;
  ReactionObject::Reaction();
  if (changePosition) {
    // Moving a dynamic body's object leaves its velocity alone, and gravity would build it up over
    // the walk until the enemy dies of the speed on its next contact.
    engine::Ref<engine::Rigidbody> body = target->rigidBody;
    // The callback holds a reference and not a raw pointer, since the body may be destroyed while
    // the tween is running; it is looked up again on each update.
    engine::Tween::LocalMove(target->transform(), position, duration).OnUpdate([body] {
      if (engine::Rigidbody* b = body.get(); b && !b->isKinematic()) b->setVelocity(engine::kVectorZero);
    });
  }
  // An enemy with a body is rotated through that body, and the transform is tweened directly only
  // when there is none.
  if (changeRotation) {
    if (engine::Rigidbody* body = target->rigidBody.get())
      engine::Tween::Rotate(*body, rotationEulerAngles, duration, engine::RotateMode::Fast);
    else
      engine::Tween::Rotate(target->transform(), rotationEulerAngles, duration, engine::RotateMode::Fast);
  }
}

void ReactionEnemy::OnComplete() {
  // The enemy is looked up afresh because it may have been destroyed during the `duration` since
  // Reaction.
  Enemy* target = engine::As<Enemy>(enemy);
  if (!target) return;
  if (lookAtPlayer) target->look = true;
  engine::Animator* animator = target->Animator();
  if (changeAnimation && animator) ChangeAnimation(*target);
  // This has to follow the animation change: with both flags set, the new clip has just been
  // started at time 0 and is then held there.
  if (stopAnimation && animator) animator->setSpeed(0);
  if (death) target->Kill(Enemy::KillType::Power, engine::kVectorZero, engine::kVectorZero, 0);
}

// Swaps the clip behind "Default" and restarts it. The caller must have checked that the enemy has
// an animator, because it is dereferenced straight away.
void ReactionEnemy::ChangeAnimation(Enemy& target) {
  engine::Animator& animator = *target.Animator();
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  std::shared_ptr<engine::AnimationClip> clip;
  if (resources) clip = resources->Load<engine::AnimationClip>("Animations/" + animationName);
  // An `animationName` of "Run" looks for "Animations/Run"; if that cannot be loaded,
  // "Animations/Walk" takes its place, and only a clip found by name is logged.
  if (!clip) {
    if (resources) clip = resources->Load<engine::AnimationClip>("Animations/Walk");
  } else {
    engine::Debug::Log("[ReactionEnemy.OnComplete] animationName:" + animationName + " が設定されました");
  }
  // Override the content's controller, not an override an earlier change installed.
  std::shared_ptr<engine::RuntimeAnimatorController> base = animator.runtimeAnimatorController();
  // A first change installs an override on top of controller A; a second one finds that override,
  // steps back to A and builds a new one on it. Overrides therefore don't pile up with repeated
  // changes.
  if (auto* over = dynamic_cast<engine::AnimatorOverrideController*>(base.get())) base = over->baseController();
  if (!base) {
    engine::Debug::LogError("[ReactionEnemy.OnComplete] originalController が設定されていません");
    return;
  }
  auto over = std::make_shared<engine::AnimatorOverrideController>(base);
  over->SetClip("Default", clip);
  overrideAnimationController = over;
  animator.setRuntimeAnimatorController(over);
  // These calls come after the controller swap because they act on the new controller: the
  // animator is bound again, evaluated without advancing time, and "Default" is played on layer 0
  // from its beginning. The controller must know "Default" both as the clip to replace and as the
  // state to play.
  animator.Rebind();
  animator.Update(0);
  animator.Play("Default", 0, 0);
}

// ---- prop ----

void ReactionProp::Reflect(engine::TypeBuilder<ReactionProp>& t) {
  t.Base<ReactionObject>()
      .Field("enablePosition", &ReactionProp::enablePosition)
      .Field("localPosition", &ReactionProp::localPosition)
      .Field("enableRotation", &ReactionProp::enableRotation)
      .Field("rotationEulerAngles", &ReactionProp::rotationEulerAngles)
      .Field("enableScale", &ReactionProp::enableScale)
      .Field("localScale", &ReactionProp::localScale)
      .Field("cascades", &ReactionProp::cascades)
      .Check([](const ReactionProp& p, std::vector<engine::FieldProblem>& out) {
        RequireReactions(p.cascades, "cascades", out);
      });
}

void ReactionProp::Start() { engine::ReportFieldProblems(*this); }

void ReactionProp::Reaction() {
  // Tested here as well as in the base, so that a repeated call adds no second set of tweens and
  // no second cascade.
  if (isExecuted) return;
  ReactionObject::Reaction();
  engine::Transform& t = transform();
  // Each tween is kept in `tweens_` so that OnDestroy can stop it.
  if (enablePosition) tweens_.push_back(engine::Tween::LocalMove(t, localPosition, duration));
  if (enableRotation)
    tweens_.push_back(engine::Tween::LocalRotate(t, rotationEulerAngles, duration, engine::RotateMode::Fast));
  if (enableScale) tweens_.push_back(engine::Tween::Scale(t, localScale, duration));
  // Queued after the base's OnComplete with the same delay, as a step of its own, which leaves
  // OnComplete to deal with the pose alone.
  After(duration, [this] { Cascade(); });
}

// Writes the exact target values, so the final pose does not depend on how far the tweens had got.
// Parts that are not enabled keep whatever they have.
void ReactionProp::OnComplete() {
  engine::Transform& t = transform();
  if (enablePosition) t.setLocalPosition(localPosition);
  if (enableRotation) t.setLocalRotation(engine::Quat::Euler(rotationEulerAngles));
  if (enableScale) t.setLocalScale(localScale);
}

// Delays add up along a chain: a prop lasting 0.5 s that cascades into one lasting 1 s has the
// second finish about 1.5 s after the first was set off.
void ReactionProp::Cascade() { ReactAll(cascades); }

// The tweens write to this object's transform, so they must end with it. The list is not trimmed
// as tweens finish, so Kill reaches finished ones too.
void ReactionProp::OnDestroy() {
  for (const engine::Tween& tween : tweens_) tween.Kill();
}

}  // namespace ruvemoto
