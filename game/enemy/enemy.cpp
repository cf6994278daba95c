/*
 * Runs an enemy from its setup through its animated life to its ragdoll death. Init chooses
 * between a frozen pose and an animation, after which LateUpdate turns the head and FixedUpdate
 * applies gravity and holds the ragdoll parts still. Collisions, explosions and punches all end in
 * Kill, whose killed flag lets a single death routine start. That routine hands the figure over
 * from the animator to physics in a fixed order, one physics step apart, and finally reports to
 * the EnemyParent and disables the component.
 */
#include "game/enemy/enemy.h"

#include <algorithm>
#include <string_view>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/effects/effect_manager.h"
#include "game/effects/explosion.h"
#include "game/level/enemy_parent.h"
#include "game/level/level.h"
#include "game/settings/player_switches.h"

namespace {

constexpr float kShrunkenEye = 0.45f;
constexpr float kPunchImpulse = 50;
constexpr float kPunchFalloffPerUnit = 0.5f;  // a part 2 units from the hit gets nothing
constexpr float kPowerForceFactor = -0.4f;    // Power kills pull the parts towards the contact
constexpr float kKillHitStop = 0.21f;
constexpr float kPowerHitStop = 0.05f;
constexpr float kLookAboveTarget = 2;
constexpr float kForceLookHold = 0.3f;
constexpr float kForceLookReturn = 0.1f;

}  // namespace

// The fields left out of this list, such as killed, eyeScale and punchId, are run-time state and
// not set by content.
void Enemy::Reflect(engine::TypeBuilder<Enemy>& t) {
  t.Field("animationName", &Enemy::animationName)
      .Field("look", &Enemy::look)
      .Field("animator", &Enemy::animator)
      .Field("animatorSpeed", &Enemy::animatorSpeed)
      .Field("collider", &Enemy::collider)
      .Field("rigidBody", &Enemy::rigidBody)
      .Field("head", &Enemy::head)
      .Field("headForwardRotation", &Enemy::headForwardRotation)
      .Field("mesh", &Enemy::mesh)
      .Field("audioSource", &Enemy::audioSource)
      .Field("deadAudioSource", &Enemy::deadAudioSource)
      .Field("bodyMaterial", &Enemy::bodyMaterial)
      .Field("deadMaterial", &Enemy::deadMaterial)
      .Field("deadPower", &Enemy::deadPower)
      .Field("gravity", &Enemy::gravity)
      .Field("ragdollParts", &Enemy::ragdollParts)
      .Field("ragdollRigidbodies", &Enemy::ragdollRigidbodies)
      .Field("eyes", &Enemy::eyes)
      .Field("deadSEs", &Enemy::deadSEs)
      .Field("isFreePose", &Enemy::isFreePose)
      .Method("ChangeAnimation", &Enemy::ChangeAnimation)
      .Method("SetLookBool", &Enemy::SetLookBool)
      .Method("SwitchFreePoseMode", &Enemy::SwitchFreePoseMode);
}

engine::SkinnedMeshRenderer* Enemy::Mesh() const { return mesh.get(); }
engine::Animator* Enemy::Animator() const { return animator.get(); }

bool Enemy::Initialized() const { return static_cast<bool>(level); }

void Enemy::Init(Level& l, EnemyParent& ep) {
  level = engine::Ref<Level>(l);
  enemyParent = engine::Ref<EnemyParent>(ep);
  if (engine::Camera* camera = engine::Camera::main(scene())) lookPoint = engine::Ref<engine::Transform>(camera->transform());
  // One eye stands for all: its scale is what SetEyeScale later gives back to every eye.
  if (!eyes.empty() && eyes[0]) eyeScale = eyes[0]->transform().localScale();

  if (engine::Collider* body = collider.get()) body->gameObject().setLayer(kBodyColliderLayer);
  for (auto& part : ragdollParts)
    if (part) part->gameObject().setLayer(kLivingPartLayer);

  // A free pose must hold without an animator, so the main body and the parts are all frozen until
  // CoDeath releases them.
  if (isFreePose) {
    if (engine::Animator* a = animator.get()) a->setEnabled(false);
    if (engine::Rigidbody* rb = rigidBody.get()) rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    for (auto& rb : ragdollRigidbodies)
      if (rb) rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
  } else if (gameObject().activeInHierarchy()) {
    ChangeAnimation(animationName);
  } else {
    // An enemy kept back (a reinforcement) has an animator that has not woken yet: its
    // controller loads when it is first shown, and the animation starts in that frame's LateUpdate.
    animationPending_ = true;
  }

  if (engine::SkinnedMeshRenderer* m = mesh.get()) {
    // A material that differs from bodyMaterial is kept and remembered, so the death flash ends
    // with the variant and not with the standard look.
    if (m->sharedMaterial() != bodyMaterial) {
      activeBodyMaterial = m->sharedMaterial();  // a variant chosen in the template
    } else {
      m->setSharedMaterial(bodyMaterial);
      activeBodyMaterial = bodyMaterial;
    }
  }
}

// The clip replaces the one named "Default" in an override controller, so one controller serves
// all animations. A name that cannot be loaded is logged and "Walk" takes its place. An empty name
// or a missing animator leaves everything as it was, the capsule included.
void Enemy::ChangeAnimation(const std::string& name) {
  engine::Animator* a = animator.get();
  if (name.empty() || !a) return;
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  std::shared_ptr<engine::AnimationClip> clip;
  if (resources) clip = resources->Load<engine::AnimationClip>("Animations/" + name);
  if (!clip) {
    engine::Debug::LogError("[Enemy.Init] animationName:" + name + " が設定できません");
    if (resources) clip = resources->Load<engine::AnimationClip>("Animations/Walk");
  }

  // Wrap the content's controller, not an override installed by an earlier call.
  std::shared_ptr<engine::RuntimeAnimatorController> base = a->runtimeAnimatorController();
  if (auto* over = dynamic_cast<engine::AnimatorOverrideController*>(base.get())) base = over->baseController();
  if (base) {
    auto over = std::make_shared<engine::AnimatorOverrideController>(base);
    over->SetClip("Default", clip);
    a->setRuntimeAnimatorController(over);
    a->setSpeed(animatorSpeed);
    // The animator is bound afresh to the new controller and evaluated without advancing time
    // before the state is started from its beginning.
    a->Rebind();
    a->Update(0);
    a->Play("Default", 0, 0);
  } else {
    engine::Debug::LogError("[Enemy.ChangeAnimation] '" + transform().GetPath() + "': the animator has no controller");
  }

  if (std::string_view(name).starts_with("Sitting")) {
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) {
      // A height of 1.8 becomes 0.9, and the centre is set to a fixed 0.8 above the object's
      // origin.
      capsule->setHeight(capsule->height() * 0.5f);
      capsule->setCenter({0, 0.8f, 0});
    }
  }
}

engine::Quaternion Enemy::LookRotationTowards(const engine::Vector3& point) const {
  const engine::Vector3 from = head ? head->position() : transform().position();
  // The offset stands on the right, so it acts in the bone's own axes before the look rotation is
  // applied. Without a head the direction is taken from the object's position.
  return engine::Quat::LookRotation(point - from, engine::kVectorUp) * engine::Quat::Euler(headForwardRotation);
}

// The order matters: a pending animation starts first, then the head turns to the camera, and the
// forced look comes last so that it overrides the camera look. Nothing here runs once the enemy is
// killed, which leaves the head to the ragdoll.
void Enemy::LateUpdate() {
  if (killed) return;
  if (animationPending_) {
    animationPending_ = false;
    ChangeAnimation(animationName);
  }
  if (look && head && lookPoint) head->setRotation(LookRotationTowards(lookPoint->position()));
  if (coForceLookAt && !coForceLookAt->MoveNext()) coForceLookAt.reset();
}

void Enemy::FixedUpdate() {
  if (killed || isFreePose) return;
  // The default gravity is negative, so this pulls down along world up; Acceleration mode makes
  // the pull independent of the body's mass.
  if (engine::Rigidbody* rb = rigidBody.get())
    rb->AddForce(engine::kVectorUp * gravity, engine::ForceMode::Acceleration);
  // The animation places the living parts every frame; cleared velocities keep them from gathering
  // speed between poses (a teleport keeps a body's velocity), so they die from rest.
  for (auto& rb : ragdollRigidbodies)
    if (rb && !rb->isKinematic()) {
      rb->setVelocity(engine::kVectorZero);
      rb->setAngularVelocity(engine::kVectorZero);
    }
}

// Replacing the stored routine drops the old one wherever it stood. The new one does not begin
// here: LateUpdate advances it with MoveNext.
void Enemy::ForceLookAt(engine::Transform& forceLookPoint) {
  forcedLookTarget = engine::Ref<engine::Transform>(forceLookPoint);
  coForceLookAt.emplace(CoForceLookAt(forcedLookTarget));
}

engine::Routine Enemy::CoForceLookAt(engine::Ref<engine::Transform> target) {
  if (!head || !target) co_return;
  const engine::Time& clock = time();
  engine::Quaternion from = head->rotation();
  // The aim is computed once, so a target that moves during the look is not followed.
  engine::Quaternion to = LookRotationTowards(target->position() + engine::kVectorUp * kLookAboveTarget);
  // The lambda refers to from and to, which live in the coroutine's frame across the waits;
  // changing them later redirects the same lambda.
  auto turn = [this, &from, &to](float t) {
    if (engine::Transform* h = head.get()) h->setRotation(engine::Quat::Slerp(from, to, t));
  };
  co_yield ManualCoroutine::CoLerp(clock, 0, turn);
  SetEyeScale(engine::Vector3(kShrunkenEye));
  // The rotation is written again throughout the hold, because the animation and the camera look
  // keep setting the head.
  co_yield ManualCoroutine::CoLerp(clock, kForceLookHold, [this, &to](float) {
    if (engine::Transform* h = head.get()) h->setRotation(to);
  });
  // The head may have been destroyed while the routine was waiting, so it is tested again before
  // it is read directly.
  if (!head) co_return;
  // The ends are swapped for the way back: turn now blends from the held look to the current pose.
  from = to;
  to = head->rotation();  // the pose of this frame
  SetEyeScale(eyeScale);
  co_yield ManualCoroutine::CoLerp(clock, kForceLookReturn, turn);
}

// Only the flag and the animator change here; the constraints of the bodies stay as they are. The
// flag also stops the extra gravity and the clearing of velocities in FixedUpdate.
void Enemy::SwitchFreePoseMode(bool freePose) {
  isFreePose = freePose;
  if (engine::Animator* a = animator.get()) a->setEnabled(!freePose);
}

void Enemy::SetEyeScale(const engine::Vector3& scale) {
  for (auto& eye : eyes)
    if (eye) eye->transform().setLocalScale(scale);
}

void Enemy::PlayHitEffect(const engine::Vector3& position) {
  if (Level* l = level.get())
    if (EffectManager* effects = l->Effect().get()) effects->SetWorld(kHitEffect, position);
}

void Enemy::OnCollisionEnter(const engine::Collision& collision) {
  const float speed = engine::Vec3::Magnitude(collision.relativeVelocity);
  // The limit itself does not kill: with deadPower 5, an impact at exactly 5 is ignored.
  if (speed <= deadPower) return;
  if (collision.gameObject && collision.gameObject->layer() == kPlayerLayer) return;
  const engine::Vector3 point =
      collision.contactCount() > 0 ? collision.GetContact(0).point : transform().position();
  // The force grows with the impact: a relative speed of 10 gives -4, which draws each part
  // towards the contact with an impulse of 4.
  Kill(KillType::Power, point, engine::kVectorZero, kPowerForceFactor * speed);
  PlayHitEffect(point);
  if (Level* l = level.get()) l->HitStop(kPowerHitStop);
}

void Enemy::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  const Explosion* explosion = other->gameObject().GetComponent<Explosion>();
  if (!explosion) return;
  // The blast's centre serves as the hit position, so a positive force drives the parts outwards
  // from it.
  const engine::Vector3 point = other->transform().position();
  Kill(KillType::Explosion, point, engine::kVectorZero, explosion->force);
  PlayHitEffect(point);
}

// The emphasis, hit stop and effect do not look at the killed flag, so they also play for an enemy
// that is already dead.
void Enemy::KillWithEffect(KillType killType, const engine::Vector3& hitPos, const engine::Vector3& forceDir,
                           float force) {
  PlayerSwitches::PlayHitEmphasis(scene(), 0.5f, 0);
  if (Level* l = level.get()) l->HitStop(kKillHitStop);
  PlayHitEffect(hitPos);
  Kill(killType, hitPos, forceDir, force);
}

void Enemy::Kill(KillType killType, const engine::Vector3& hitPos, const engine::Vector3& forceDir, float force) {
  if (engine::AudioSource* source = deadAudioSource.get(); source && !deadSEs.empty()) {
    // The upper bound is exclusive: three sounds give a pick of 0, 1 or 2.
    const int pick = scene().random().Range(0, static_cast<int>(deadSEs.size()));
    source->PlayOneShot(deadSEs[static_cast<std::size_t>(pick)]);
  }
  // The test comes after the sound, so further hits are still heard but cannot start a second
  // death. The flag is set before the routine starts, which covers several hits within one step.
  if (killed) return;
  killed = true;
  StartCoroutine(CoDeath(killType, hitPos, forceDir, force));
}

engine::Vector3 Enemy::PushImpulse(KillType killType, const engine::Vector3& bodyPosition,
                                   const engine::Vector3& hitPos, const engine::Vector3& forceDir, float force) {
  if (killType == KillType::Punch) {
    // The punch fades linearly with distance: a part 0.5 units from the hit gets 37.5, one at 1
    // unit gets 25. The force argument plays no part for a punch.
    const float factor = 1 - std::min(engine::Vec3::Distance(bodyPosition, hitPos) * kPunchFalloffPerUnit, 1.0f);
    return engine::Vec3::Normalized(forceDir) * kPunchImpulse * factor;
  }
  // Here distance sets only the direction; every part gets the full force, and a negative one
  // reverses the push.
  return engine::Vec3::Normalized(bodyPosition - hitPos) * force;
}

// The vectors are taken by value because the routine runs on after Kill has returned, when
// references to the caller's vectors could be dangling.
engine::Routine Enemy::CoDeath(KillType killType, engine::Vector3 hitPos, engine::Vector3 forceDir, float force) {
  for (auto& rb : ragdollRigidbodies)
    if (rb) rb->setConstraints(engine::RigidbodyConstraints::None);
  // The living body steps aside: without its collider, and kinematic, it neither blocks the
  // ragdoll parts nor is moved by forces itself.
  if (engine::Collider* body = collider.get()) body->setEnabled(false);
  if (engine::Rigidbody* rb = rigidBody.get()) rb->setIsKinematic(true);
  if (engine::SkinnedMeshRenderer* m = mesh.get()) m->setSharedMaterial(deadMaterial);
  look = false;
  // Dropping the forced look also keeps it from restoring the eyes, which stay shrunken from here
  // on.
  coForceLookAt.reset();
  // The parent hears of the hit at once, but of the kill only at the end of the routine.
  if (EnemyParent* ep = enemyParent.get()) ep->EnemyHit(*this);
  SetEyeScale(engine::Vector3(kShrunkenEye));
  co_yield engine::WaitForFixedUpdate{};

  if (engine::AudioSource* source = audioSource.get()) {
    source->pitch = scene().random().Range(1.0f, 1.05f);
    source->Play();
  }
  if (engine::Animator* a = animator.get()) {
    // Destruction is deferred, so the animator is disabled first; otherwise it could go on posing
    // the parts that physics is about to take over.
    a->setEnabled(false);
    scene().Destroy(*a);
  }
  for (auto& part : ragdollParts)
    if (part) part->gameObject().setLayer(kDeadPartLayer);
  co_yield engine::WaitForFixedUpdate{};

  // The push waits until the animator has been off for a physics step. Each part gets its own
  // impulse, applied at the shared hit position, so parts away from it can also start to spin.
  for (auto& rb : ragdollRigidbodies) {
    if (!rb) continue;
    rb->setConstraints(engine::RigidbodyConstraints::None);
    rb->AddForceAtPosition(PushImpulse(killType, rb->position(), hitPos, forceDir, force), hitPos,
                           engine::ForceMode::Impulse);
  }
  co_yield engine::WaitForFixedUpdate{};

  // Ends the flash with the material remembered at Init, which may be a variant.
  if (engine::SkinnedMeshRenderer* m = mesh.get()) m->setSharedMaterial(activeBodyMaterial);
  if (EnemyParent* ep = enemyParent.get()) ep->Kill(*this);
  // Only the component is switched off; the object remains in the scene as a ragdoll.
  setEnabled(false);
}
