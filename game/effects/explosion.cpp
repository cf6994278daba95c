/*
 * Runs the short blast of an explosion and what an explosive object does when it is set off. While
 * the blast's trigger is on, the trigger callbacks hand the overlapping collider to Blast, which
 * pushes the attached body and sets off an Explosive on the same object. That one brings its own
 * effect to life under the level, and if the effect carries an Explosion the reaction spreads from
 * there. The exploded_ flag keeps two explosives within reach of each other from setting each
 * other off again.
 */
#include "game/effects/explosion.h"

#include "engine/camera/impulse.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/level/level.h"
#include "game/main/main.h"

void Explosion::Reflect(engine::TypeBuilder<Explosion>& t) {
  t.Field("force", &Explosion::force)
      .Field("collider", &Explosion::collider)
      .Field("impulseSource", &Explosion::impulseSource);
}

void Explosion::Start() {
  StartCoroutine(CoExplosion());
  scene().Destroy(gameObject(), kLifeSeconds);
}

// Disabling the collider is what ends the pushes; the object itself stays until kLifeSeconds has
// passed.
engine::Routine Explosion::CoExplosion() {
  co_yield engine::WaitForSeconds{kBlastSeconds};
  if (engine::Collider* c = collider.get()) c->setEnabled(false);
  if (Main::instance) Main::instance->ShakeCamera();
}

// Only the direction depends on where the body is, not the strength: with force 10 a body gets an
// impulse of 10 per step, near or far. A collider without a body is not pushed but can still be
// set off.
void Explosion::Blast(engine::Collider* other) {
  if (!other) return;
  if (engine::Rigidbody* body = other->attachedRigidbody()) {
    const engine::Vector3 away = engine::Vec3::Normalized(body->position() - transform().position());
    body->AddForce(away * force, engine::ForceMode::Impulse);
  }
  if (Explosive* e = other->GetComponent<Explosive>()) e->Explosion();
}

void Explosive::Reflect(engine::TypeBuilder<Explosive>& t) {
  t.Field("explosion", &Explosive::explosion)
      .Field("explosionTemplate", &Explosive::explosionTemplate)
      .Field("renderer", &Explosive::renderer)
      .Field("explovedMat", &Explosive::explovedMat)
      .Field("rb", &Explosive::rb)
      .Field("destroyObject", &Explosive::destroyObject)
      .Method("Explosion", &Explosive::Explosion);
}

void Explosive::Explosion() {
  if (exploded_) return;
  exploded_ = true;
  if (Level* level = GetComponentInParent<Level>(true)) {
    engine::Transform& levelRoot = level->transform();
    if (engine::GameObject* placed = explosion.get()) {
      placed->transform().SetParent(&levelRoot, true);  // it outlives this object
      placed->SetActive(true);
    }
    if (const engine::GameObject* templ = explosionTemplate.get()) {
      // The copy starts as a child of this object and is then moved under the level's root,
      // because a child would be destroyed together with this object.
      engine::GameObject& copy = scene().Instantiate(*templ, &transform(), false);
      copy.transform().SetParent(&levelRoot, true);
    }
  } else {
    engine::Debug::LogError("Level not found");
  }
  if (destroyObject) {
    scene().Destroy(gameObject());
    return;
  }
  // Reached only when the object stays: its body is freed to move, and the last line removes just
  // this component.
  if (engine::Rigidbody* body = rb.get()) body->setConstraints(engine::RigidbodyConstraints::None);
  if (engine::MeshRenderer* r = renderer.get()) r->setSharedMaterial(explovedMat);
  scene().Destroy(*this);
}
