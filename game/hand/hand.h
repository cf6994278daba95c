// Hand: the player's weapon, a fist on a stretchy arm. While the screen is pressed the fist
// trembles at its rest point and aims; on release it flies to the aimed point in 0.12 s, stays
// 0.23 s and snaps back in 0.1 s. Whatever body it touches on the way is struck: enemies die by
// a punch, other bodies are knocked away, breakable objects shatter, gimmicks fire.
//
// Each hand skin is its own template ("Hands/" + name) with a Hand on its root; the player
// instantiates the worn one and calls Init. Moves and contacts run on the physics step.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween.h"
#include "game/effects/hand_punch_events.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
class Collision;
class Renderer;
class Rigidbody;
}  // namespace engine

class Level;
class ObjectHitEffect;

// onUpdatePunch comes from HandPunchEvents: the arm's extension in world units, 0 at a grab, then
// once in each frame with a move step.
class Hand : public HandPunchEvents {
 public:
  // ---- template ----
  engine::Ref<engine::Rigidbody> rigidbody;     // the fist's body: what moves and collides
  engine::Ref<engine::Collider> collider;       // on only during the outbound flight
  engine::Ref<engine::Transform> resetTransform;  // the fist's rest point
  engine::Ref<engine::Transform> armTransform;  // stretched along its local z
  engine::Ref<engine::Transform> armEndTransform;
  engine::Ref<engine::AudioSource> audioSource;
  std::shared_ptr<engine::AudioClip> punchSe;  // release
  std::shared_ptr<engine::AudioClip> hitSE;    // any strike
  std::shared_ptr<engine::AudioClip> breakSE;  // a shattered object
  std::vector<engine::Ref<engine::Renderer>> handRenderers;
  std::vector<engine::Ref<engine::Renderer>> armRenderers;

  // The impulse given to a struck body that is not an enemy.
  static constexpr float power = 100;
  static constexpr float kOutboundSeconds = 0.12f;
  static constexpr float kHoldSeconds = 0.23f;
  static constexpr float kReturnSeconds = 0.1f;
  static constexpr int kMaxRayHits = 32;

  // ---- events ----
  engine::Event<> onGrab;           // at the end of every grab
  engine::Event<> onStartPunch;     // on release, after punchId went up
  engine::Event<> onExtendedPunch;  // the outbound move arrived
  engine::Event<> onCompletePunch;  // the return move finished (after a new grab, if one was made)

  // ---- state ----
  int punchId = 0;  // releases so far
  engine::Ref<Level> level;
  engine::Tween tween;       // the running return move (the outbound move is not kept)
  engine::Tween shakeTween;  // the trembling while pressed
  bool canMove = false;      // aiming allowed: between press and release
  std::array<engine::RaycastHit, kMaxRayHits> rayHits;
  std::uint32_t nonPlayerLayerMask = engine::kAllLayers;
  float defaultArmLength = 0;
  float defaultArmScaleZ = 1;
  bool syncArm = false;  // a move step happened: stretch the arm this frame

  // True from release until the return move has finished.
  bool Punching() const { return punching_; }
  engine::Rigidbody* Rigidbody() const;
  const std::vector<engine::Ref<engine::Renderer>>& HandRenderers() const { return handRenderers; }
  const std::vector<engine::Ref<engine::Renderer>>& ArmRenderers() const { return armRenderers; }

  // Keeps the level, hooks the fist's contacts and measures the arm at rest.
  void Init(Level& level);
  void JustPointerDown() { Grap(); }
  // Rest pose and trembling; a return move still running completes first.
  void Grap();
  // Turns the fist to look at a world point, while aiming.
  void PointerDown(const engine::Vector3& targetPos);
  // Punches towards a world point.
  void JustPointerUp(const engine::Vector3& targetPos);

  // The fist touched another collider.
  void OnFistCollision(const engine::Collision& collision);

  // The names of the template fields that are empty; a hand with any cannot be used.
  std::vector<std::string> MissingTemplateFields() const;

  static void Reflect(engine::TypeBuilder<Hand>& t);

 protected:
  void Update() override;

 private:
  struct PendingHitEffect {
    engine::RaycastHit hit;
    float distance = 0;  // from the ray origin to the hit point
    engine::Ref<ObjectHitEffect> effect;
  };
  // One release: where it goes, where it started, and the surface effects still to play.
  struct Punch {
    engine::Vector3 target{0, 0, 0};
    engine::Vector3 start{0, 0, 0};
    engine::Vector3 last{0, 0, 0};  // where the previous outbound step put the fist
    std::vector<PendingHitEffect> pending;
  };

  void CollectHitEffects(Punch& punch, const engine::Vector3& direction, float distance);
  void OutboundStep(Punch& punch, const engine::Vector3& fist);
  void StrikeBreakableOnTheWay(Punch& punch, const engine::Vector3& fist);
  void OutboundComplete(const Punch& punch);
  void ReturnComplete();
  void UpdateArm();
  float Extension() const;
  bool PressHeld() const;
  void PlayWithRandomPitch(const std::shared_ptr<engine::AudioClip>& clip);
  void PlayHitEffect(const engine::Vector3& point);
  // Kills the handle's tween with completion; the handle is emptied first, so a completion that
  // grabs again does not reach the same tween.
  static void CompleteAndClear(engine::Tween& handle);

  bool punching_ = false;
};
