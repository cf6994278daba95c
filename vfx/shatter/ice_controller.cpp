/*
 * Breaks an ice block once, on whichever comes first of two signals: a trigger event from the
 * broadcaster, or a killed enemy seen while polling in Update. Both lead to ExplodeMesh, which
 * other code can also call by its reflected name, and the exploded flag lets only the first call
 * through. The particle controller polls its own enemy separately, so its object can be hidden by
 * either class. Awake subscribes to the broadcaster and OnDestroy undoes it, with registered_
 * recording whether there is anything to undo.
 */
#include "vfx/shatter/ice_controller.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "gimmicks/broadcast/collision_event_handlers_broadcast.h"

// ---- EnemyAlivingParticleController ----

void EnemyAlivingParticleController::Reflect(engine::TypeBuilder<EnemyAlivingParticleController>& t) {
  t.Field("_autoFindEnemy", &EnemyAlivingParticleController::_autoFindEnemy)
      .Field("_enemy", &EnemyAlivingParticleController::_enemy)
      .Method("Hide", &EnemyAlivingParticleController::Hide)
      .Check([](const EnemyAlivingParticleController& p, std::vector<engine::FieldProblem>& out) {
        // The last argument lets the reference stay empty, since Awake can search the ancestors
        // instead.
        engine::RequireRef<Enemy>(p._enemy, "_enemy", out, true);
      });
}

void EnemyAlivingParticleController::Awake() {
  if (engine::ReportFieldProblems(*this)) return;
  Enemy* found = engine::As<Enemy>(_enemy);
  // An assigned enemy takes precedence; the hierarchy is searched only when the field yields none.
  // If both fail, enemy_ stays empty and Update never hides the object.
  if (!found && _autoFindEnemy) found = GetComponentInParent<Enemy>(true);
  if (found) enemy_ = engine::Ref<Enemy>(*found);
}

void EnemyAlivingParticleController::Update() {
  if (const Enemy* e = enemy_.get(); e && e->killed) Hide();
}

Enemy* EnemyAlivingParticleController::TargetEnemy() const { return enemy_.get(); }

void EnemyAlivingParticleController::Hide() { gameObject().SetActive(false); }

// ---- IceController ----

void IceController::Reflect(engine::TypeBuilder<IceController>& t) {
  t.Field("relationEnemies", &IceController::relationEnemies)
      .Field("exploderTarget", &IceController::exploderTarget)
      .Field("collisionEventHandlersBroadcast", &IceController::collisionEventHandlersBroadcast)
      .Field("enemyAlivingParticleController", &IceController::enemyAlivingParticleController)
      .Field("audioSource", &IceController::audioSource)
      .Field("breakSE", &IceController::breakSE)
      .Field("fracture", &IceController::fracture)
      .Method("ExplodeMesh", &IceController::ExplodeMesh)
      .Check([](const IceController& ice, std::vector<engine::FieldProblem>& out) {
        if (!ice.exploderTarget) out.push_back({"exploderTarget", "is not set"});
        engine::RequireRef<CollisionEventHandlersBroadcast>(ice.collisionEventHandlersBroadcast,
                                                            "collisionEventHandlersBroadcast", out);
        engine::RequireRef<EnemyAlivingParticleController>(ice.enemyAlivingParticleController,
                                                           "enemyAlivingParticleController", out, true);
        // The index goes into the reported name, so a bad third entry shows up as
        // relationEnemies[2].
        for (std::size_t i = 0; i < ice.relationEnemies.size(); ++i)
          engine::RequireRef<Enemy>(ice.relationEnemies[i], "relationEnemies[" + std::to_string(i) + "]", out);
      });
}

void IceController::Awake() {
  // Leaving here keeps registered_ false, which also turns off the polling in Update and the
  // removal in OnDestroy.
  if (engine::ReportFieldProblems(*this)) return;
  if (auto* r = GetComponent<engine::MeshRenderer>()) meshRenderer = engine::Ref<engine::MeshRenderer>(*r);
  // The pointer is used without a null test because the field check has already required this
  // reference to be a CollisionEventHandlersBroadcast.
  auto* b = engine::As<CollisionEventHandlersBroadcast>(collisionEventHandlersBroadcast);
  b->Initialize();
  b->AddTriggerEnterHandler({*this, &IceController::OnTriggerEnterHandler});
  registered_ = true;
}

void IceController::OnDestroy() {
  if (!registered_) return;
  // Removal names the same object and method pair that Awake added. The cast is tested this time
  // because the broadcaster may already be gone.
  if (auto* b = engine::As<CollisionEventHandlersBroadcast>(collisionEventHandlersBroadcast))
    b->RemoveTriggerEnterHandler({*this, &IceController::OnTriggerEnterHandler});
}

void IceController::Update() {
  if (exploded || !registered_) return;
  for (const engine::Ref<engine::Object>& ref : relationEnemies)
    if (const Enemy* e = engine::As<Enemy>(ref); e && e->killed) {
      // One dead enemy is enough, so the rest of the list is not examined.
      ExplodeMesh();
      return;
    }
}

void IceController::OnTriggerEnterHandler(engine::Collider* other, engine::Collider*) {
  // The layer is read from the object that carries the collider, so a hand collider on a child
  // object counts only if that child is itself on the hand layer.
  if (exploded || !other || other->gameObject().layer() != HAND_LAYER_ID) return;
  ExplodeMesh();
}

void IceController::ExplodeMesh() {
  if (exploded) return;
  // Set before any effect runs, so a call that arrives while the target is being shattered returns
  // at once. A missing target still uses up the break, and the particles and sound go ahead
  // without it.
  exploded = true;
  if (engine::GameObject* target = exploderTarget.get()) engine::FracturePool::Of(scene()).Shatter(*target, fracture);
  if (auto* particles = engine::As<EnemyAlivingParticleController>(enemyAlivingParticleController)) particles->Hide();
  HitSE(breakSE);
}

void IceController::HitSE(const std::shared_ptr<engine::AudioClip>& audioClip) {
  engine::AudioSource* source = audioSource.get();
  // Without a source or a clip the break is silent, and no random number is drawn.
  if (!source || !audioClip) return;
  source->pitch = scene().random().Range(0.9f, 1.1f);
  source->PlayOneShot(audioClip);
}
