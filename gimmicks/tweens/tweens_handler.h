// Handlers that play a list of TweenBase plays one after another, and stop for good when the
// enemy on their object dies (TweensHandler) or the hand strikes their object (CupTweensHandler).
//
// With isLoop the list ping-pongs for ever: 0, 1, ..., n-1 forwards, then n-1, ..., 0 in reverse.
// An entry that never completes (endless loops) holds the handler there. Stopping kills the
// tweens of the handler's own object only: entries on other objects run on.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/physics/collision.h"

class Enemy;
class TweenBase;

// The shared sequence; not placed on its own.
class TweensHandlerBase : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> Tweens;  // TweenBase components, in play order
  bool isLoop = false;
  int index = 0;
  bool isReverse = false;
  bool isKilledTween = false;  // stopped for good
  bool killTween = false;      // kept for content; nothing reads it

  // Plays entry `index`, waits for it, then moves on (one routine for the whole run).
  engine::Routine SetTweens();

  static void Reflect(engine::TypeBuilder<TweensHandlerBase>& t);

 protected:
  void Start() override;
  TweensHandlerBase() = default;  // placed only as one of the two handlers
  // Whether to play entry `index`, and whether to move on once it is done: not once stopped (the
  // cup handler also tells the log).
  virtual bool MayPlay() const { return !isKilledTween; }
  virtual bool MayContinue() const { return !isKilledTween; }

  bool broken_ = false;
};

class TweensHandler : public TweensHandlerBase {
 public:
  const engine::Ref<Enemy>& enemy() const { return _enemy; }

  static void Reflect(engine::TypeBuilder<TweensHandler>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<Enemy> _enemy;
};

class CupTweensHandler : public TweensHandlerBase, public engine::CollisionListener {
 public:
  static void Reflect(engine::TypeBuilder<CupTweensHandler>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
  bool MayPlay() const override;
  bool MayContinue() const override;
};
