/*
 * Swaps an intact pane for hidden fragments and throws them outwards with two impulses each. Awake
 * gathers the fragments' bodies, colliders and renderers, parks them inactive and subscribes to
 * the hand broadcaster. The hand event calls FireGimmick, which wakes the fragments, pushes them
 * and sets a deadline in putAwayAt_. Update waits for that deadline and then deactivates the
 * fragment roots.
 */
#include "vfx/shatter/window_wall_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "gimmicks/broadcast/hand_event_handlers_broadcast.h"

namespace {

// Appends rather than replaces, so calling it for several roots gathers all their components in
// one list.
template <class T>
void Collect(engine::GameObject& root, std::vector<engine::Ref<T>>& out) {
  for (T* c : root.GetComponentsInChildren<T>()) out.emplace_back(*c);
}

}  // namespace

void WindowWallController::Reflect(engine::TypeBuilder<WindowWallController>& t) {
  t.Field("_defaultVisibleObjects", &WindowWallController::_defaultVisibleObjects)
      .Field("_fracturesRootObjects", &WindowWallController::_fracturesRootObjects)
      .Field("_handEventHandlersBroadcast", &WindowWallController::_handEventHandlersBroadcast)
      .Field("_fakeImpulsePower", &WindowWallController::_fakeImpulsePower)
      .Field("_fakeImpulseRadius", &WindowWallController::_fakeImpulseRadius)
      .Field("_fakeImpulseUpwardsModifier", &WindowWallController::_fakeImpulseUpwardsModifier)
      .Field("_fakeManuallyImpulsePower", &WindowWallController::_fakeManuallyImpulsePower)
      .Field("_fragmentsLifetime", &WindowWallController::_fragmentsLifetime)
      .Field("_audioSource", &WindowWallController::_audioSource)
      .Field("_breakSE", &WindowWallController::_breakSE)
      .Check([](const WindowWallController& w, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<HandEventHandlersBroadcast>(w._handEventHandlersBroadcast, "_handEventHandlersBroadcast", out);
        if (w._fracturesRootObjects.empty()) out.push_back({"_fracturesRootObjects", "is empty"});
        // Empty entries are reported one by one, which is why Awake can dereference each root
        // without testing it.
        for (std::size_t i = 0; i < w._fracturesRootObjects.size(); ++i)
          if (!w._fracturesRootObjects[i])
            out.push_back({"_fracturesRootObjects[" + std::to_string(i) + "]", "is not set"});
      });
}

void WindowWallController::Awake() {
  if (engine::ReportFieldProblems(*this)) return;
  // Gathering has to come before the roots are deactivated below, because the search covers active
  // descendants only.
  for (const engine::Ref<engine::GameObject>& root : _fracturesRootObjects) {
    Collect(*root, _fracturesRigidbodies);
    Collect(*root, _fracturesColliders);
    Collect(*root, _fracturesMeshRenderers);
  }
  // Kinematic and without gravity, the fragments hold their prepared pose until FireGimmick
  // releases them.
  for (const auto& body : _fracturesRigidbodies) {
    body->setIsKinematic(true);
    body->setUseGravity(false);
  }
  for (const auto& c : _fracturesColliders) c->setEnabled(false);
  for (const auto& r : _fracturesMeshRenderers) r->setEnabled(false);
  for (const auto& root : _fracturesRootObjects) root->SetActive(false);
  engine::As<HandEventHandlersBroadcast>(_handEventHandlersBroadcast)
      ->AddHandTriggerEnterHandler({*this, &WindowWallController::OnHandTriggerEnterHandler});
  registered_ = true;
}

void WindowWallController::OnDestroy() {
  if (!registered_) return;
  // The broadcaster may have been destroyed first, so the cast is tested here, unlike in Awake,
  // where the field check has just vouched for it.
  if (auto* b = engine::As<HandEventHandlersBroadcast>(_handEventHandlersBroadcast))
    b->RemoveHandTriggerEnterHandler({*this, &WindowWallController::OnHandTriggerEnterHandler});
}

void WindowWallController::OnHandTriggerEnterHandler(engine::Collider*, engine::Collider*) {
  if (_fracturesRootObjects.empty() || !_fracturesRootObjects.front()) return;
  FireGimmick(_fracturesRootObjects.front()->transform().position());
}

engine::Vector3 WindowWallController::ScatterDirection(const engine::Vector3& forceOrigin, const engine::Vector3& body,
                                                       float r) {
  // With the blast at the origin, a body at (3, 0, 4) and r = -0.2, d is (0.6, 0, 0.8), the
  // halfway blend is (0.3, 0, 0.3) and the result is about (0.71, 0, 0.71). The blend vanishes
  // when d is (0, 0, 1) and r is -1.
  const engine::Vector3 d = engine::Vec3::Normalized(body - forceOrigin);  // zero when they coincide
  return engine::Vec3::Normalized(engine::Vec3::Lerp(d, engine::Vector3(0, 0, r), 0.5f));
}

void WindowWallController::FireGimmick(const engine::Vector3& forceOrigin) {
  for (const auto& o : _defaultVisibleObjects)
    if (o) o->SetActive(false);
  // The roots are activated before the parts below are enabled and pushed, since bodies on
  // inactive objects do not take part in the simulation.
  for (const auto& root : _fracturesRootObjects)
    if (root) root->SetActive(true);
  for (const auto& r : _fracturesMeshRenderers)
    if (r) r->setEnabled(true);
  for (const auto& c : _fracturesColliders) {
    if (!c) continue;
    c->setEnabled(true);
    c->setIsTrigger(true);
  }
  engine::Random& random = scene().random();
  for (const auto& ref : _fracturesRigidbodies) {
    engine::Rigidbody* body = ref.get();
    if (!body) continue;
    // Must precede the impulses, because a kinematic body does not respond to forces.
    body->setIsKinematic(false);
    body->setUseGravity(true);
    body->AddExplosionForce(_fakeImpulsePower, forceOrigin, _fakeImpulseRadius, _fakeImpulseUpwardsModifier,
                            engine::ForceMode::Impulse);
    // Each fragment gets its own draw, so pieces lying in the same direction from the blast still
    // scatter differently along z.
    const float r = random.Range(-1.0f, 1.0f);
    // The direction has unit length, so _fakeManuallyImpulsePower is the size of this impulse: at
    // 100, a direction of (0.6, 0, 0.8) gives (60, 0, 80). It adds to the explosion impulse above.
    body->AddForce(ScatterDirection(forceOrigin, body->position(), r) * _fakeManuallyImpulsePower,
                   engine::ForceMode::Impulse);
  }
  if (auto* b = engine::As<HandEventHandlersBroadcast>(_handEventHandlersBroadcast)) b->gameObject().SetActive(false);
  broken_ = true;
  if (engine::AudioSource* source = _audioSource.get(); source && _breakSE) {
    source->pitch = random.Range(0.9f, 1.1f);
    source->PlayOneShot(_breakSE);
  }
  // A break at game time 12 with a lifetime of 3 sets the deadline to 15. A lifetime of 0 or less
  // leaves the negative value in place, so Update never puts the fragments away.
  if (_fragmentsLifetime > 0) putAwayAt_ = scene().time().time() + _fragmentsLifetime;
}

void WindowWallController::Update() {
  if (putAwayAt_ < 0 || scene().time().time() < putAwayAt_) return;
  // Clearing the deadline makes this happen once per break. The roots are deactivated, not
  // destroyed, so the gathered references stay usable.
  putAwayAt_ = -1;
  for (const auto& root : _fracturesRootObjects)
    if (root) root->SetActive(false);
}
