// An ice block that encases an enemy, and the particles that show the enemy is alive inside it.
//
// IceController shatters its target through the scene's fracture pool when the punching hand
// (layer 7) enters the ice's trigger or when any of its related enemies dies, once; the
// particles are hidden and the breaking sound plays with it. EnemyAlivingParticleController
// hides its own object once its enemy is killed, so the particles go however the enemy dies.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/fwd.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/fwd.h"
#include "engine/render/fwd.h"

class Enemy;

class EnemyAlivingParticleController : public engine::Component {
 public:
  bool _autoFindEnemy = true;  // take the nearest Enemy on this object or its ancestors
  engine::Ref<engine::Object> _enemy;  // an Enemy, or an object carrying one

  // Deactivates this object; again is harmless.
  void Hide();
  Enemy* TargetEnemy() const;

  static void Reflect(engine::TypeBuilder<EnemyAlivingParticleController>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<Enemy> enemy_;
};

class IceController : public engine::Component {
 public:
  static constexpr int HAND_LAYER_ID = 7;

  std::vector<engine::Ref<engine::Object>> relationEnemies;  // Enemies whose death breaks the ice
  engine::Ref<engine::GameObject> exploderTarget;  // what is shattered
  engine::Ref<engine::Object> collisionEventHandlersBroadcast;  // a CollisionEventHandlersBroadcast
  engine::Ref<engine::Object> enemyAlivingParticleController;  // optional
  engine::Ref<engine::AudioSource> audioSource;  // keep it off `exploderTarget`, which goes away
  std::shared_ptr<engine::AudioClip> breakSE;
  engine::FractureSettings fracture;  // how the target breaks

  // State.
  engine::Ref<engine::MeshRenderer> meshRenderer;  // the ice's own, found at creation
  bool exploded = false;

  // Shatters once: the target breaks, the particles hide, the sound plays.
  void ExplodeMesh();
  // Registered with the broadcaster: `other` entered the ice's trigger.
  void OnTriggerEnterHandler(engine::Collider* other, engine::Collider* self);
  // Plays a clip once with a pitch in [0.9, 1.1], over any sound already playing.
  void HitSE(const std::shared_ptr<engine::AudioClip>& audioClip);

  static void Reflect(engine::TypeBuilder<IceController>& t);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};
