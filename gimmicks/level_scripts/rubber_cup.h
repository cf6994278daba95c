// A suction cup shot with the hand: the manager keeps one cup on the fist, and a cup sticks to
// the first thing it meets (an enemy at its ragdoll part nearest the cup), wobbling on its stem.
#pragma once

#include <memory>

#include "engine/audio/fwd.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/physics/collision.h"
#include "engine/physics/fwd.h"

class dv_6_RubberCup;
class Player;

// Under the level's Player: at start, and at each grab of the worn hand while no cup is held,
// puts a new copy of `cup` on the fist (under itself until the worn hand exists), where it rides
// until it sticks. The cup template needs no body of its own: on the fist it is part of the fist's.
class dv_6_RubberCupManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> cup;  // the cup template (a dv_6_RubberCup)
  engine::Ref<Player> player;           // found in its parents at start
  engine::Ref<dv_6_RubberCup> item;     // the cup held now
  int made = 0;

  void OnGrab();
  static void Reflect(engine::TypeBuilder<dv_6_RubberCupManager>& t);

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void MakeCup();
  engine::Transform* Holder();  // the fist, else the manager itself
  engine::ListenerId grabListener_ = 0;
  engine::Ref<engine::Object> grabbedHand_;
};

class dv_6_RubberCup : public engine::Component, public engine::TriggerListener {
 public:
  engine::Ref<engine::Object> audioSource;  // an AudioSource
  std::shared_ptr<engine::AudioClip> audioClip;
  engine::Ref<dv_6_RubberCupManager> manager;
  engine::Ref<engine::Object> jiggle;  // the stem's JiggleBones
  bool setParent = false;              // stuck
  engine::Ref<engine::Object> targetEnemy;

  static void Reflect(engine::TypeBuilder<dv_6_RubberCup>& t);

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  void StickTo(engine::Transform& target);
};
