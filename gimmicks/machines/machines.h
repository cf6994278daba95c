// Machines of factory and fairground levels: a conveyor belt, a stamping press, a camera shaker, a
// carousel and its seats, and a wrap-around fall.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

// Shakes `cam` on CameraShake(): position by `positionStrength`, rotation by `rotationStrength`
// (degrees) for `shakeDuration`, fading out. A shake already running is finished first, so the
// camera never drifts from its rest pose.
class CameraShaker : public engine::Component {
 public:
  engine::Ref<engine::GameObject> cam;
  engine::Vector3 positionStrength{0, 0, 0};
  engine::Vector3 rotationStrength{0, 0, 0};
  float shakeDuration = 0.3f;

  void CameraShake();
  static void Reflect(engine::TypeBuilder<CameraShaker>& t);

 protected:
  void Start() override;
};

// A belt that pushes every body lying on it along one world axis until the body moves at
// `TargetDriveSpeed` that way. `IsOn` only changes what CurrentSpeed reports.
class Conveyor : public engine::Component, public engine::CollisionListener {
 public:
  enum class Direction { Up = 0, Down = 1, Left = 2, Right = 3, Forward = 4, Backward = 5 };

  std::vector<engine::Vector3> directions;  // the six unit axes, in Direction order, built at start
  bool IsOn = true;
  float TargetDriveSpeed = 3;
  engine::Vector3 DriveDirection{0, 0, 0};
  Direction direction = Direction::Up;
  float forcePower = 50;  // m/s² while slower than the target speed
  float _currentSpeed = 0;
  std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;

  float CurrentSpeed() const { return _currentSpeed; }
  static void Reflect(engine::TypeBuilder<Conveyor>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
};

// A stamping press: every `interval` (down + wait1 + up + wait2) the pusher comes down by `distance`
// over `down`, the egg appears at `spawnPos` and the enemy at `pusherPos`, the camera shakes and the
// sound plays; after `wait1` the pusher rises over `up` while egg and enemy travel on to `pusherPos`
// and `endPos`. The first stamp comes on the first frame.
class Factory : public engine::Component {
 public:
  float down = 0.2f, wait1 = 0.2f, up = 0.6f, wait2 = 0.2f;
  float interval = 0;
  float timer = 0;
  float distance = 0;
  engine::Ease ease = engine::Ease::Linear;
  engine::Ref<engine::GameObject> pusher;
  engine::Ref<engine::Object> cameraShaker;  // a CameraShaker, or an object carrying one
  engine::Ref<engine::Object> audioSource;   // an audio source, or an object carrying one
  engine::Ref<engine::GameObject> egg, enemy, spawnPos, pusherPos, endPos;
  bool isRunnning = true;  // kept for content; not read
  int stamps = 0;          // stamps so far

  static void Reflect(engine::TypeBuilder<Factory>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Stamp();
  bool ready_ = false;
  engine::Vector3 pusherRest_{0, 0, 0};
};

// A car that drives along its own forward axis at `speed`, carrying `enemy` at `offset` from it.
// Past z −26 it starts again from where it started; once it sinks below y 0.6 (it drove off an
// edge) it fires the Gimic of `bomb` and is destroyed.
class Car : public engine::Component {
 public:
  static constexpr float kWrapZ = -26;
  static constexpr float kFallY = 0.6f;

  engine::Ref<engine::GameObject> enemy, bomb;
  float speed = 10;
  engine::Vector3 offset{0, 0, 0};
  engine::Ref<engine::Rigidbody> enemyrb;
  engine::Vector3 startPos{0, 0, 0};

  static void Reflect(engine::TypeBuilder<Car>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  bool exploded_ = false;
};

// Turns `carousel` by −`speed` degrees about its own y axis every frame.
class Carousel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> carousel;
  float speed = 0;  // degrees per frame

  static void Reflect(engine::TypeBuilder<Carousel>& t);

 protected:
  void Start() override;
  void Update() override;
};

// Keeps its body on `seat` (at `offset` from it, turned as the seat and then by `angleOffset`).
class Sit : public engine::Component {
 public:
  engine::Ref<engine::GameObject> seat;
  engine::Ref<engine::Object> rb;  // the rider's rigid body, or an object carrying one
  engine::Vector3 offset{0, 0, 0};
  engine::Vector3 angleOffset{0, 0, 0};

  static void Reflect(engine::TypeBuilder<Sit>& t);

 protected:
  void Start() override;
  void Update() override;
};

// Objects that fall for ever: below height `under` the object reappears at height `over`.
class Loop : public engine::Component {
 public:
  float over = 0;
  float under = 0;

  static void Reflect(engine::TypeBuilder<Loop>& t);

 protected:
  void Update() override;
};
