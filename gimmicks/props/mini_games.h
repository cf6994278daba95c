// The prop kit's mini-games and player-side gimmicks: whack-a-mole, a slot machine, a stand-in
// that jumps to a spot while the pointer is held, and a sniper's zoom.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace vesolo_mi {

class Mogura;

// Whack-a-mole: every Mogura under `enemyParent` takes a free spawn point at random and pops up
// towards the point's first child, hides again and moves on. A killed mole scores 25.
class MoguraTable : public engine::Component {
 public:
  engine::Ref<engine::GameObject> enemyParent;
  std::vector<engine::Ref<engine::GameObject>> spawnPoints;
  int score = 0;

  // Frees the mole's point, takes a free one, puts the mole there and pops it up.
  void Spawn(Mogura& mole);
  void Forget(Mogura& mole);
  bool IsFree(int point) const;
  static void Reflect(engine::TypeBuilder<MoguraTable>& t);

 protected:
  void Start() override;

 private:
  std::vector<bool> used_;
};

// A mole of a MoguraTable. OnKilled scores it and stops its pop-ups where it is.
class Mogura : public engine::Component {
 public:
  float popUpDelay = 0.5f;
  float appearTime = 0.5f;
  int point = -1;  // the spawn point it holds, -1 for none

  void OnKilled();
  static void Reflect(engine::TypeBuilder<Mogura>& t);

 private:
  friend class MoguraTable;
  void PopUp(engine::Vector3 top, engine::Vector3 hole);
  engine::Ref<MoguraTable> table_;
};

// A reel: rolls at start, advancing `current` over `point` every `rollSpeed` ÷ count seconds while
// it spins a turn every `rollSpeed` seconds. StopRoll settles it on `current` and, half a real
// second later, reports it to its machine.
class Slot : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> point;
  float rollSpeed = 10;
  int current = 0;
  engine::Ref<engine::Object> machine;  // a SlotMachine; empty: the one above it

  void BeginRoll();
  void StopRoll();
  bool rolling() const { return rolling_; }
  static void Reflect(engine::TypeBuilder<Slot>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine CoAdvance();
  engine::Routine CoReport();
  bool rolling_ = false;
  engine::Coroutine advance_;
};

// Sums the indices its reels report; once all have, it raises `onWin` when the last index equals
// the sum modulo 3, else rolls every reel again.
class SlotMachine : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> slots;  // objects carrying a Slot
  engine::PersistentEvent onWin;
  int sum = 0;
  int count = 0;

  void Report(int index);
  static void Reflect(engine::TypeBuilder<SlotMachine>& t);
};

// A second punching hand. Init(level) places a copy of "Hands/HandPunch" under this object for the
// level; then it follows the primary pointer like the player's: a press grabs and shows `target`,
// holding aims it (a sphere cast from the main camera, the enemy body layer passed through, touches
// over the ignore-touch layer skipped) and a release punches at `target`.
class Mirror : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;

  void Init(engine::GameObject* level);
  engine::GameObject* hand() const { return hand_.get(); }
  static void Reflect(engine::TypeBuilder<Mirror>& t);

 protected:
  void Update() override;

 private:
  engine::Ref<engine::GameObject> hand_;
  engine::Ref<engine::Object> camera_;
};

// While the pointer is held, `dummy` stands at this object; on release it goes back.
class DummyImage : public engine::Component {
 public:
  engine::Ref<engine::GameObject> dummy;

  static void Reflect(engine::TypeBuilder<DummyImage>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Vector3 home_{0, 0, 0};
  bool held_ = false;
};

// As DummyImage with `target` as the spot, and a zoom: while the pointer is held the follow zoom's
// narrowest field of view is `zoomScale`; on release it goes back to the widest one.
class Sniper : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  float zoomScale = 10;
  float defaultScale = 60;

  void SetZoom(float scale);
  static void Reflect(engine::TypeBuilder<Sniper>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::Object> zoom_;
  engine::Vector3 home_{0, 0, 0};
  bool held_ = false;
};

}  // namespace vesolo_mi
