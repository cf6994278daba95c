// Pieces of small mini-game levels: a ring of enemies around a spinning bomb, a push button, a
// buzzer and a tic-tac-toe win.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/render/material.h"

// At start puts enemy i of `enemyNum` on a circle of `radius` about the bomb in its x-y plane (at
// angle 2π·i/enemyNum + `angleOffset`°, z shifted by `offset`) and sets the bomb's body spinning.
class Circle : public engine::Component {
 public:
  int enemyNum = 10;
  std::vector<engine::Ref<engine::GameObject>> enemys;
  engine::Ref<engine::GameObject> bomb;
  float offset = 0;  // along z
  float radius = 10;
  float angleOffset = 0;  // degrees
  engine::Ref<engine::GameObject> camera;  // kept for content; not read

  static void Reflect(engine::TypeBuilder<Circle>& t);

 protected:
  void Start() override;
};

// OnPushed: the top dips to the button's position over 0.1 s and comes back over 0.2 s, and
// `onPushed` is raised. A press raised from inside `onPushed` itself is ignored.
class GimiicButton : public engine::Component {
 public:
  engine::Ref<engine::GameObject> buttonTop;
  engine::PersistentEvent onPushed;
  bool isPushed = false;
  engine::Vector3 initPos{0, 0, 0};

  void OnPushed();
  static void Reflect(engine::TypeBuilder<GimiicButton>& t);

 protected:
  void Start() override;
};

// OnBuzzer: its renderer takes the `buzzerOn` material and `buzzerSound` plays at `volume`.
class Buzzer : public engine::Component {
 public:
  std::shared_ptr<engine::Material> buzzerOn;
  engine::Ref<engine::Object> buzzerSound;  // an audio source, or an object carrying one; may be empty
  float volume = 1;

  void OnBuzzer();
  static void Reflect(engine::TypeBuilder<Buzzer>& t);

 protected:
  void Start() override;
};

// When something on the "Player" layer enters its trigger: shows `circleObj` and `lineObj` and
// raises `win`.
class TicTacToe : public engine::Component, public engine::TriggerListener {
 public:
  engine::PersistentEvent win;
  engine::Ref<engine::GameObject> circleObj, lineObj;

  static void Reflect(engine::TypeBuilder<TicTacToe>& t);

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
};
