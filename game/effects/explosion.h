// Explosions and the explosive objects that produce them.
//
// An Explosive blows up into an effect that carries an Explosion: for 0.1 s the explosion's
// trigger pushes every body inside it away from its centre on every physics step and sets off
// every other Explosive it touches (a chain reaction); then the camera shakes. Enemies caught by
// the trigger kill themselves from their own trigger callback.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/physics/collision.h"

namespace engine {
class Collider;
class ImpulseSource;
class Material;
class MeshRenderer;
class Rigidbody;
}  // namespace engine

class Explosion : public engine::Component, public engine::TriggerListener {
 public:
  static constexpr float kBlastSeconds = 0.1f;  // how long the trigger stays on
  static constexpr float kLifeSeconds = 5.0f;   // the object is destroyed this long after start

  float force = 0;                          // impulse on each body, per step; also the kill force
  engine::Ref<engine::Collider> collider;   // the blast's trigger
  engine::Ref<engine::ImpulseSource> impulseSource;  // set in the template; not driven here

  static void Reflect(engine::TypeBuilder<Explosion>& t);

 protected:
  void Start() override;
  // The engine reports the first step of an overlap as an entry, the later ones as stays: both
  // count as a step inside the blast.
  void OnTriggerEnter(engine::Collider* other) override { Blast(other); }
  void OnTriggerStay(engine::Collider* other) override { Blast(other); }

 private:
  engine::Routine CoExplosion();
  void Blast(engine::Collider* other);
};

class Explosive : public engine::Component {
 public:
  engine::Ref<engine::GameObject> explosion;          // an effect placed in the object, optional
  engine::Ref<engine::GameObject> explosionTemplate;  // an effect template, optional
  engine::Ref<engine::MeshRenderer> renderer;
  std::shared_ptr<engine::Material> explovedMat;      // the burnt look
  engine::Ref<engine::Rigidbody> rb;
  bool destroyObject = false;

  // Sets off the effects under the level's object, then destroys the object or leaves it burnt
  // without this component. Only the first call counts: the component's removal is deferred to
  // the end of the frame, and blasts may reach it again before then.
  void Explosion();
  bool exploded() const { return exploded_; }

  static void Reflect(engine::TypeBuilder<Explosive>& t);

 private:
  bool exploded_ = false;
};
