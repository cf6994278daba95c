// Reactions: the steps of a chain reaction a level wires without code. Something raises a
// reaction's Reaction() (an editor-wired event, a counter, a group, a prop's cascade); it runs its
// immediate effect at once and its completion step `duration` seconds of game time later. A
// reaction runs once: later calls do nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"

namespace engine {
struct FieldProblem;
class Material;
class MeshRenderer;
class Rigidbody;
class RuntimeAnimatorController;
}  // namespace engine

class Enemy;

namespace ruvemoto {

class ReactionObject : public engine::Component {
 public:
  float duration = 0.3f;  // seconds to the completion step; also the length of the reaction's tweens
  bool isExecuted = false;

  // Marks the reaction run and schedules OnComplete; subclasses add their immediate effect after it.
  virtual void Reaction();
  virtual void OnComplete() {}

  static void Reflect(engine::TypeBuilder<ReactionObject>& t);

 protected:
  // Calls `step` `seconds` of game time from now (see ReactionSchedule); dropped if this
  // component is destroyed first.
  void After(float seconds, std::function<void()> step);
};

// Sets its own object active or inactive.
class ReactionActive : public ReactionObject {
 public:
  bool active = false;
  void OnComplete() override;
  static void Reflect(engine::TypeBuilder<ReactionActive>& t);
};

// Freezes the pose of its object's animator.
class ReactionAnimator : public ReactionObject {
 public:
  bool stopAnimator = false;
  void OnComplete() override;
  static void Reflect(engine::TypeBuilder<ReactionAnimator>& t);
};

// Frees the chosen position axes of its object's rigid body; other constraints stay.
class ReactionConstraintsUnlocker : public ReactionObject {
 public:
  bool x = false, y = false, z = false;
  void OnComplete() override;
  static void Reflect(engine::TypeBuilder<ReactionConstraintsUnlocker>& t);
};

// Shatters its own object into fragments.
class ReactionExplode : public ReactionObject {
 public:
  void OnComplete() override;
  static void Reflect(engine::TypeBuilder<ReactionExplode>& t);
};

// Replaces every material slot of a renderer.
class ReactionMaterials : public ReactionObject {
 public:
  engine::Ref<engine::Object> meshRenderer;  // a mesh renderer, or an object carrying one
  std::vector<std::shared_ptr<engine::Material>> materials;
  void OnComplete() override;
  static void Reflect(engine::TypeBuilder<ReactionMaterials>& t);

 protected:
  void Start() override;
};

// Moves, turns, reanimates or kills an enemy.
class ReactionEnemy : public ReactionObject {
 public:
  engine::Ref<engine::Object> enemy;  // an enemy, or an object carrying one
  bool changePosition = false;
  engine::Vector3 position{0, 0, 0};  // local
  bool changeRotation = false;
  engine::Vector3 rotationEulerAngles{0, 0, 0};
  bool lookAtPlayer = false;
  bool changeAnimation = false;
  std::string animationName;
  bool stopAnimation = false;
  bool death = false;
  std::shared_ptr<engine::RuntimeAnimatorController> overrideAnimationController;  // built at run time

  // Tweens the position and rotation over `duration`; nothing without an enemy.
  void Reaction() override;
  // In order: look at the player, change the animation, stop it, die.
  void OnComplete() override;
  static void Reflect(engine::TypeBuilder<ReactionEnemy>& t);

 protected:
  void Start() override;

 private:
  void ChangeAnimation(Enemy& target);
};

// Tweens its own local position, rotation and scale to targets, lands exactly on them, and
// `duration` after its reaction sets off every reaction in `cascades`: a chain of props advances
// one duration per link.
class ReactionProp : public ReactionObject {
 public:
  bool enablePosition = false;
  engine::Vector3 localPosition{0, 0, 0};
  bool enableRotation = false;
  engine::Vector3 rotationEulerAngles{0, 0, 0};
  bool enableScale = false;
  engine::Vector3 localScale{1, 1, 1};
  std::vector<engine::Ref<engine::Object>> cascades;  // reactions, or objects carrying one

  void Reaction() override;
  void OnComplete() override;
  void Cascade();
  static void Reflect(engine::TypeBuilder<ReactionProp>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Tween> tweens_;
};

// Clears the position-freeze constraint of each chosen axis, leaving the others.
void ClearPositionFreeze(engine::Rigidbody& body, bool x, bool y, bool z);

// Calls Reaction() on every entry that is or carries a reaction, in order; the others are skipped.
void ReactAll(const std::vector<engine::Ref<engine::Object>>& reactions);

// The field check of a list whose every entry must be or carry a reaction (reported as `field[i]`;
// such an entry is skipped, the rest still run).
void RequireReactions(const std::vector<engine::Ref<engine::Object>>& entries, const char* field,
                      std::vector<engine::FieldProblem>& out);

}  // namespace ruvemoto
