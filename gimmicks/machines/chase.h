// An enemy that runs from where the player aims: while the pointer is held on an enemy, it backs
// away from the aimed point across the ground, playing its run; aimed elsewhere, it stands idle.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/fwd.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/fwd.h"

class InputManager;

// Every frame while the game's pointer is down: a sphere of radius kAimRadius is cast from the
// main camera through the pointer against every layer but the enemies' body colliders; the aim
// point is the hit point when the hit object is on the layer "EnemyBeforePunch" (a living enemy's
// parts), else the origin. Away from the origin, the run animation starts (once) and the body runs
// at `speed` × (its offset from the aim point, in x and z); a free body is given that velocity, so
// walls stop it, a kinematic one or a bare object is stepped. At the origin the idle animation
// returns (once). Let go, it stops where it is and its clip plays on, so a punch released at it
// finds the pose it was aimed at. Clips are "Animations/" + name, played through the state
// "Default" of an override of the animator's controller. A killed enemy on its object stops it.
class Chase : public engine::Component {
 public:
  static constexpr float kAimRadius = 0.1f;
  static constexpr float kOriginEpsilon = 1e-10f;  // squared length under which the aim is the origin

  engine::Ref<engine::Object> main;        // the game's Main; empty: the running one
  engine::Ref<engine::Object> animator;    // an Animator; empty: the one on its object or below
  std::string idleAnimationName = "Idle";
  std::string chaseAnimationName = "Run";
  engine::Ref<engine::Object> mainCamera;  // a Camera; empty: the main camera
  bool isChase = false;                    // the run is playing
  float speed = 1;
  engine::Ref<engine::Object> rb;          // the body it moves; empty: its own
  // Built at start: the override installed on the animator and the clip it plays now.
  std::shared_ptr<engine::AnimatorOverrideController> overrideController;
  std::shared_ptr<engine::AnimationClip> animationClip;
  // Markers made at start: the aim point, and where it stands.
  engine::Ref<engine::GameObject> sphere1, sphere2;

  int animationChanges() const { return animationChanges_; }
  static void Reflect(engine::TypeBuilder<Chase>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  const InputManager* Input() const;
  bool PointerHeld() const;
  // The aim point under the held pointer: the origin when it is not on an enemy.
  engine::Vector3 AimPoint() const;
  // Moves at `velocity` (x and z) this frame; Halt stops it, Stand also brings back the idle clip.
  void Run(engine::Rigidbody* body, const engine::Vector3& velocity);
  void Halt(engine::Rigidbody* body);
  void Stand(engine::Rigidbody* body);
  void Play(const std::string& name);
  engine::Animator* TheAnimator() const;
  engine::Rigidbody* Body() const;
  bool ready_ = false;
  bool running_ = false;  // its free body was given a running velocity
  int animationChanges_ = 0;
};
