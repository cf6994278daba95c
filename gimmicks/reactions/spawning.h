// Supporting pieces of chain-reaction levels that make, place and kill things: a spawner of
// copies, a random scatterer, a deadly object and a core that keeps spawning a central enemy.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"

namespace engine {
class ParticleSystem;
}
class Enemy;
class EnemyParent;
class Level;

namespace ruvemoto {

// Duplicate() places a copy of `_cookie` under `_parent`, at most `_limit` living copies; each copy's
// rigid body weighs the product of its scale, and with `_deathCookie` it kills enemies it hits.
class CookieDuplicate : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _parent;
  engine::Ref<engine::GameObject> _cookie;  // an object template
  engine::Vector3 _position{0, 0, 0};       // local, under _parent
  engine::Vector3 _scale{1, 1, 1};
  int _limit = 100;
  bool _deathCookie = false;
  std::vector<engine::Ref<engine::GameObject>> _cookies;  // the copies made

  void Duplicate();
  static void Reflect(engine::TypeBuilder<CookieDuplicate>& t);

 protected:
  void Start() override;
};

// Execute() scatters the direct children uniformly inside its object's box collider.
class PlaceInBox : public engine::Component {
 public:
  void Execute();
  static void Reflect(engine::TypeBuilder<PlaceInBox>& t);
};

// Kills the enemy its solid contact begins with (a body collider on "EnemyCollider"), pulled
// towards the first contact point by 0.4 × the relative speed, then raises `onKill`.
class KillObject : public engine::Component, public engine::CollisionListener {
 public:
  static constexpr float kForceFactor = -0.4f;
  engine::PersistentEvent onKill;

  static void Reflect(engine::TypeBuilder<KillObject>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// A core that keeps a central enemy alive: when the centre bit is killed a new one is spawned
// `spawnDelay` seconds later, counted by the level like any enemy, until OnCoreDeath stops it for
// good and kills the last bit.
class Lavos : public engine::Component {
 public:
  engine::Ref<engine::Object> _level;       // the level, or its object
  engine::Ref<engine::Object> enemyParent;  // the level's enemy parent, or its object
  engine::Ref<engine::GameObject> _centerBitPrefab;  // an enemy object template
  float spawnDelay = 1;
  engine::Ref<engine::ParticleSystem> _spawnEffect, _spawnEffect2;
  engine::Ref<Enemy> centerBit;  // the live one
  bool _stopped = false;
  bool _startTimer = false;
  float _timer = 0;

  void OnCoreDeath();
  static void Reflect(engine::TypeBuilder<Lavos>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Spawn();
};

}  // namespace ruvemoto
