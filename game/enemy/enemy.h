// Enemy: an animated humanoid that becomes a ragdoll when it dies.
//
// Alive, it plays one looping animation chosen by name, turns its head to the camera, takes extra
// gravity on its body and may be made to look at a struck enemy for a moment. It dies by the
// hand's punch, by a body hitting it faster than `deadPower`, or in an explosion; the death
// routine flashes the dead material, turns the figure into a ragdoll pushed according to the kill
// type and reports the kill to its EnemyParent three physics steps after the fatal hit.
//
// Layers: the body collider goes to 10 and the ragdoll parts to 9 at Init; the parts go to 6 at
// death. A collision with an object on layer 7 (the hand's fist) never kills.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "game/routines/manual_coroutine.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Material;
class Renderer;
class SkinnedMeshRenderer;
}  // namespace engine

class Level;
class EnemyParent;

class Enemy : public engine::Component, public engine::CollisionListener, public engine::TriggerListener {
 public:
  enum class KillType { Punch = 0, Power = 1, Explosion = 2 };

  // Layers the enemy puts its objects on.
  static constexpr int kBodyColliderLayer = 10;
  static constexpr int kLivingPartLayer = 9;
  static constexpr int kDeadPartLayer = 6;
  static constexpr int kPlayerLayer = 7;

  // Set in the template (or the level) unless told otherwise.
  std::string animationName = "Walk";  // empty keeps the animator's own controller
  bool look = true;                    // turn the head to the camera each frame
  engine::Ref<engine::Animator> animator;
  float animatorSpeed = 1;
  engine::Ref<engine::Collider> collider;  // the body collider
  engine::Ref<engine::Rigidbody> rigidBody;
  engine::Ref<engine::Transform> head;
  engine::Vector3 headForwardRotation{0, 0, 0};  // degrees: turns the head bone's axes to look forward
  engine::Ref<engine::SkinnedMeshRenderer> mesh;
  engine::Ref<engine::AudioSource> audioSource;      // its clip is the hit sound
  engine::Ref<engine::AudioSource> deadAudioSource;  // plays the death sounds
  std::shared_ptr<engine::Material> bodyMaterial;
  std::shared_ptr<engine::Material> deadMaterial;  // flashed for the three steps of the death routine
  float deadPower = 0;  // relative speed above which a collision kills
  float gravity = -9.8f;  // extra acceleration along world up while alive
  std::vector<engine::Ref<engine::Collider>> ragdollParts;
  std::vector<engine::Ref<engine::Rigidbody>> ragdollRigidbodies;
  std::vector<engine::Ref<engine::Renderer>> eyes;  // at least one
  std::vector<std::shared_ptr<engine::AudioClip>> deadSEs;  // at least one
  bool isFreePose = false;  // posed ragdoll: no animation, bodies frozen until death

  // State.
  bool killed = false;
  std::shared_ptr<engine::Material> activeBodyMaterial;  // restored after the flash; set at Init
  engine::Ref<Level> level;
  engine::Ref<EnemyParent> enemyParent;
  engine::Ref<engine::Transform> lookPoint;  // the main camera, set at Init
  engine::Vector3 eyeScale{1, 1, 1};         // the first eye's local scale at Init
  std::optional<ManualCoroutine> coForceLookAt;  // the running forced look; the aim sweep clears it
  engine::Ref<engine::Transform> forcedLookTarget;  // the target of the last forced look
  int punchId = 0;  // id of the last hand punch that struck this enemy

  // Prepares the enemy; called by EnemyParent::Init.
  virtual void Init(Level& level, EnemyParent& parent);
  bool Initialized() const;  // the level it was initialised for still exists

  // Plays "Animations/<name>" through the state "Default" of an override of the animator's
  // controller; a name starting with "Sitting" also shrinks the body capsule to the sitting size.
  void ChangeAnimation(const std::string& name);

  // Vibration, a hit stop of 0.21 s and "HitEffect_A" at hitPos, then Kill.
  void KillWithEffect(KillType killType, const engine::Vector3& hitPos, const engine::Vector3& forceDir, float force);
  // Plays a death sound; the first call also starts the death routine. `force` pushes the parts
  // of a Power or Explosion kill (negative pulls them to hitPos); a Punch pushes along forceDir.
  void Kill(KillType killType, const engine::Vector3& hitPos, const engine::Vector3& forceDir, float force);

  // Turns the head to 2 units above the target at once, shrinks the eyes, holds 0.3 s, then turns
  // back to the current pose over 0.1 s. Replaces a forced look already running.
  virtual void ForceLookAt(engine::Transform& forceLookPoint);
  void SetLookBool(bool isLook) { look = isLook; }
  // The animator is enabled exactly when not in free pose.
  void SwitchFreePoseMode(bool freePose);

  const std::vector<engine::Ref<engine::Rigidbody>>& GetRagdollRigidbodies() const { return ragdollRigidbodies; }
  bool IsFreePose() const { return isFreePose; }
  engine::SkinnedMeshRenderer* Mesh() const;
  const std::vector<engine::Ref<engine::Renderer>>& Eyes() const { return eyes; }
  engine::Animator* Animator() const;

  // The head rotation that looks from the head to a world point.
  engine::Quaternion LookRotationTowards(const engine::Vector3& point) const;

  // Force on each ragdoll body at `bodyPosition` for a kill: an impulse applied at hitPos.
  static engine::Vector3 PushImpulse(KillType killType, const engine::Vector3& bodyPosition,
                                     const engine::Vector3& hitPos, const engine::Vector3& forceDir, float force);

  static void Reflect(engine::TypeBuilder<Enemy>& t);

 protected:
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  engine::Routine CoDeath(KillType killType, engine::Vector3 hitPos, engine::Vector3 forceDir, float force);
  engine::Routine CoForceLookAt(engine::Ref<engine::Transform> target);
  void PlayHitEffect(const engine::Vector3& position);
  void SetEyeScale(const engine::Vector3& scale);
  bool animationPending_ = false;  // Init ran while the enemy was hidden
};
