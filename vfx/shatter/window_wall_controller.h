// WindowWallController: a pane that stands intact until the punching hand flies into its trigger,
// then swaps itself for prepared glass fragments and blows them apart with impulses. The break
// happens once: the hand broadcaster's object is switched off with it.
//
// Fragments turn into triggers when they fly (they pass through the world and each other), so
// they would fall for ever: `_fragmentsLifetime` seconds after the break they are put away,
// which keeps the frame cost of a broken wall bounded.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/fwd.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/fwd.h"
#include "engine/render/fwd.h"

class WindowWallController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> _defaultVisibleObjects;  // the intact pane
  // Roots of the prepared fragments; the first one's position is the centre of the blast.
  std::vector<engine::Ref<engine::GameObject>> _fracturesRootObjects;
  engine::Ref<engine::Object> _handEventHandlersBroadcast;  // a HandEventHandlersBroadcast
  float _fakeImpulsePower = 10;
  float _fakeImpulseRadius = 10;
  float _fakeImpulseUpwardsModifier = 10;
  float _fakeManuallyImpulsePower = 100;
  float _fragmentsLifetime = 3;  // seconds of game time; 0 or less keeps them
  // Optional: the breaking sound, played once at the break with a pitch in [0.9, 1.1].
  engine::Ref<engine::AudioSource> _audioSource;
  std::shared_ptr<engine::AudioClip> _breakSE;

  // Built at creation from the fragment roots and their active descendants.
  std::vector<engine::Ref<engine::Rigidbody>> _fracturesRigidbodies;
  std::vector<engine::Ref<engine::Collider>> _fracturesColliders;
  std::vector<engine::Ref<engine::MeshRenderer>> _fracturesMeshRenderers;

  bool Broken() const { return broken_; }
  // Breaks the pane with the blast centred at a world position.
  void FireGimmick(const engine::Vector3& forceOrigin);
  // Registered with the hand broadcaster: the hand entered the pane's trigger.
  void OnHandTriggerEnterHandler(engine::Collider* other, engine::Collider* self);

  // The scatter impulse's direction for a fragment at `body` and a draw r in [-1, 1]: the unit
  // direction from the blast, blended halfway towards (0, 0, r), normalised (zero when it vanishes).
  static engine::Vector3 ScatterDirection(const engine::Vector3& forceOrigin, const engine::Vector3& body, float r);

  static void Reflect(engine::TypeBuilder<WindowWallController>& t);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool broken_ = false;
  bool registered_ = false;
  float putAwayAt_ = -1;  // game time at which the fragments are put away; negative: never
};
