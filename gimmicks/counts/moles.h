// Two whack-a-mole games in which enemies pop out of holes: one that rises and moves along x at
// random, and one whose moles share the holes of a manager, never two in one.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace Orvane::Tobrin {

// For ever: up `popUpHeight` for `popUpDuration` seconds, then down at a new random x in
// `moveRangeX` for `moveDelay` seconds. Its body teleports.
class WhackAMole : public engine::Component {
 public:
  float popUpHeight = 2;
  float popUpDuration = 3;
  float moveDelay = 1;
  engine::Vector2 moveRangeX{-5, 5};
  engine::Vector3 initialPosition{0, 0, 0};
  engine::Ref<engine::Object> rb;  // a Rigidbody; empty: its own

  static void Reflect(engine::TypeBuilder<WhackAMole>& t);

 protected:
  void Start() override;

 private:
  engine::Routine CoMoles();
  void Put(const engine::Vector3& at);
};

// The holes of a Mogura2 game: every direct child named "Hole_..." is a hole at its (x, z). The
// first manager is the shared Instance; a later one, while it lives, removes its own object.
class Mogura2Manager : public engine::Component {
 public:
  std::vector<engine::Vector2> holeCoordinates;
  std::vector<engine::Vector2> selectedCoordinates;

  static Mogura2Manager* Instance();
  static void SetInstance(Mogura2Manager* manager);

  // A free hole, uniformly at random, marked in use; (0, 0) with an error when none is free.
  engine::Vector2 GetRandomAvailableCoordinate();
  void AddCoordinate(const engine::Vector2& coordinate);
  void RemoveCoordinate(const engine::Vector2& coordinate);
  bool IsCoordinateSelected(const engine::Vector2& coordinate) const;
  static void Reflect(engine::TypeBuilder<Mogura2Manager>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// A mole of the shared manager: after `startDelay`, for ever: take a free hole, glide up to the
// world height `popUpHeight` at `moveSpeed`, stay `aoriDelay`, glide back down, wait `moveDelay`
// and give the hole back.
class Mogura2 : public engine::Component {
 public:
  float popUpHeight = 2;
  float startDelay = 1;
  float moveDelay = 1;
  float aoriDelay = 3;
  float moveSpeed = 1;
  engine::Vector3 initialPosition{0, 0, 0};
  engine::Vector3 targetPosition{0, 0, 0};
  engine::Ref<engine::Object> rb;  // a Rigidbody; empty: its own
  bool isMoving = false;

  bool hasHole() const { return hasHole_; }
  engine::Vector2 hole() const { return hole_; }
  static void Reflect(engine::TypeBuilder<Mogura2>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine CoMole();
  void Put(const engine::Vector3& at);
  engine::Vector2 hole_{0, 0};
  bool hasHole_ = false;
};

}  // namespace Orvane::Tobrin
