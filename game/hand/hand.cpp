/*
 * Carries a punch from press to return. Grap rests and shakes the fist, PointerDown aims it, and
 * JustPointerUp starts an outbound tween whose steps play surface effects and sweep for
 * breakables; its completion starts the return tween, which ends in ReturnComplete and may grab
 * again. Physics contacts and the sweep both lead to OnFistCollision, which decides what a strike
 * does, with punchId keeping one release from striking the same enemy twice. Init must run first,
 * since it hooks up the contacts and measures the arm.
 */
#include "game/hand/hand.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/effects/effect_manager.h"
#include "game/effects/markers.h"
#include "game/effects/object_hit_effect.h"
#include "game/effects/rigidbody_event.h"
#include "game/enemy/enemy.h"
#include "game/input/input_manager.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "game/settings/player_switches.h"

namespace {

constexpr float kEnemyForce = 10;
constexpr float kBreakHitStop = 0.2f;
constexpr float kHitStop = 0.1f;

}  // namespace

void Hand::Reflect(engine::TypeBuilder<Hand>& t) {
  t.Field("rigidbody", &Hand::rigidbody)
      .Field("collider", &Hand::collider)
      .Field("resetTransform", &Hand::resetTransform)
      .Field("armTransform", &Hand::armTransform)
      .Field("armEndTransform", &Hand::armEndTransform)
      .Field("audioSource", &Hand::audioSource)
      .Field("punchSe", &Hand::punchSe)
      .Field("hitSE", &Hand::hitSE)
      .Field("breakSE", &Hand::breakSE)
      .Field("handRenderers", &Hand::handRenderers)
      .Field("armRenderers", &Hand::armRenderers)
      .Method("JustPointerDown", &Hand::JustPointerDown)
      .Method("Grap", &Hand::Grap);
}

engine::Rigidbody* Hand::Rigidbody() const { return rigidbody.get(); }

// The two renderer lists are not checked here, so a hand without them still counts as complete.
std::vector<std::string> Hand::MissingTemplateFields() const {
  std::vector<std::string> missing;
  if (!rigidbody) missing.emplace_back("rigidbody");
  if (!collider) missing.emplace_back("collider");
  if (!resetTransform) missing.emplace_back("resetTransform");
  if (!armTransform) missing.emplace_back("armTransform");
  if (!armEndTransform) missing.emplace_back("armEndTransform");
  if (!audioSource) missing.emplace_back("audioSource");
  if (!punchSe) missing.emplace_back("punchSe");
  if (!hitSE) missing.emplace_back("hitSE");
  if (!breakSE) missing.emplace_back("breakSE");
  return missing;
}

void Hand::Init(Level& l) {
  level = engine::Ref<Level>(l);
  const int playerLayer = engine::LayerMask::NameToLayer("Player");
  // A negative index means the layer is unknown, and shifting by it would be undefined, so every
  // layer stays in the mask. With the player on layer 3 the mask is 0xFFFFFFF7: all bits but bit
  // 3.
  nonPlayerLayerMask = playerLayer >= 0 ? ~(1u << playerLayer) : engine::kAllLayers;

  if (const auto missing = MissingTemplateFields(); !missing.empty()) {
    std::string list;
    for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    engine::Debug::LogError("Hand '" + gameObject().name() + "' misses template fields: " + list);
  }

  if (engine::Rigidbody* body = rigidbody.get()) {
    // An existing relay is reused, so a second Init replaces the handler instead of adding another
    // component that would report each contact twice.
    RigidbodyEvent* relay = body->GetComponent<RigidbodyEvent>();
    if (!relay) relay = &body->gameObject().AddComponent<RigidbodyEvent>();
    // The handler holds a reference that it checks on each contact, not a raw this, because the
    // fist's body may outlive the hand.
    relay->onCollisionEnter = [self = engine::Ref<Hand>(*this)](const engine::Collision& collision) {
      if (Hand* h = self.get()) h->OnFistCollision(collision);
    };
  }
  // Measured once with the arm unstretched; UpdateArm scales relative to these two values, so Init
  // must not run while the arm is extended.
  if (armTransform && armEndTransform) {
    defaultArmLength = engine::Vec3::Distance(armTransform->position(), armEndTransform->position());
    defaultArmScaleZ = armTransform->localScale().z;
  }
  if (defaultArmLength <= 0)
    engine::Debug::LogError("Hand '" + gameObject().name() + "': the arm has no length, it will not stretch");
}

void Hand::CompleteAndClear(engine::Tween& handle) {
  engine::Tween running = handle;
  handle = engine::Tween();
  if (running.IsActive()) running.Kill(true);
}

void Hand::Grap() {
  // The order matters: completing the return move runs ReturnComplete, which may grab and start a
  // new shake, and the next line then ends that shake too.
  CompleteAndClear(tween);
  CompleteAndClear(shakeTween);
  engine::Rigidbody* body = rigidbody.get();
  if (!body || !resetTransform) return;
  shakeTween = engine::Tween::ShakePosition(body->transform(), 0.1f, 0.1f, 10, 90, false, true).SetLoops(-1);
  body->setPosition(resetTransform->position());
  canMove = true;
  // A resting, trembling fist must not strike what it touches; JustPointerUp turns the collider on
  // again.
  if (engine::Collider* c = collider.get()) c->setEnabled(false);
  // The fist is back at its rest point, so this reports extension 0 and gives the arm its default
  // scale without waiting for Update.
  UpdateArm();
  onGrab.Invoke();
}

void Hand::PointerDown(const engine::Vector3& targetPos) {
  if (!canMove) return;
  if (engine::Rigidbody* body = rigidbody.get()) body->transform().LookAt(targetPos);
}

void Hand::JustPointerUp(const engine::Vector3& targetPos) {
  CompleteAndClear(tween);
  CompleteAndClear(shakeTween);
  engine::Rigidbody* body = rigidbody.get();
  if (!body || !resetTransform) return;

  punching_ = true;
  // The shake can leave the fist off its rest point, so it is put back before the aim and the
  // punch's start are taken from it.
  body->setPosition(resetTransform->position());
  body->transform().LookAt(targetPos);
  canMove = false;
  if (engine::Collider* c = collider.get()) c->setEnabled(true);
  if (engine::AudioSource* source = audioSource.get(); source && punchSe) source->PlayOneShot(punchSe);
  // Raised before the event and before contacts of this flight, because OnFistCollision compares
  // it with the number stored in the enemy.
  punchId += 1;
  onStartPunch.Invoke();

  // Shared by the step and completion callbacks, since the last position and the pending effects
  // must carry over from one step to the next and outlive this call.
  auto punch = std::make_shared<Punch>();
  punch->target = targetPos;
  punch->start = body->position();
  punch->last = punch->start;
  const engine::Vector3 offset = targetPos - punch->start;
  const float distance = engine::Vec3::Magnitude(offset);
  // A target at the fist itself gives a zero direction instead of a division by zero.
  const engine::Vector3 direction = distance > 1e-5f ? offset / distance : engine::Vector3(0, 0, 0);
  CollectHitEffects(*punch, direction, distance);

  // Not kept in `tween`: a press or a second release during the flight leaves it running.
  body->setPosition(punch->start);
  // The tween may outlast the body or the hand, so its callbacks hold references and check them
  // before use.
  const engine::Ref<engine::Rigidbody> bodyRef(*body);
  const engine::Ref<Hand> self(*this);
  engine::Tween::To<engine::Vector3>(
      scene(), [bodyRef] { return bodyRef ? bodyRef->position() : engine::Vector3(0, 0, 0); },
      [bodyRef, self, punch](engine::Vector3 p) {
        if (!bodyRef) return;
        bodyRef->MovePosition(p);
        if (Hand* h = self.get()) h->OutboundStep(*punch, p);
      },
      targetPos, kOutboundSeconds)
      .SetEase(engine::Ease::OutCubic)
      .SetUpdate(engine::UpdateType::Fixed)
      .SetTarget(*body)
      .OnComplete([self, punch] {
        if (Hand* h = self.get()) h->OutboundComplete(*punch);
      });
}

// Finds the surfaces ahead once, at release; OutboundStep then plays each effect when the fist has
// come far enough. Things that move into the path later get no effect from here.
void Hand::CollectHitEffects(Punch& punch, const engine::Vector3& direction, float distance) {
  engine::PhysicsWorld* world = engine::Physics::Find(scene());
  if (!world) return;
  // The ray starts 0.15 ahead of the fist but keeps the full length. For a target 3 units away it
  // covers 0.15 to 3.15 from the start, and a surface at 2 is stored with distance 1.85, so its
  // effect plays slightly before the fist's centre gets there.
  const engine::Vector3 origin = punch.start + direction * 0.15f;
  const int count = world->RaycastNonAlloc(origin, direction, rayHits, distance, nonPlayerLayerMask);
  for (int i = 0; i < count; ++i) {
    const engine::RaycastHit& hit = rayHits[static_cast<std::size_t>(i)];
    engine::Collider* c = hit.collider.get();
    if (!c) continue;
    if (ObjectHitEffect* effect = c->GetComponent<ObjectHitEffect>())
      punch.pending.push_back({hit, engine::Vec3::Distance(origin, hit.point), engine::Ref<ObjectHitEffect>(*effect)});
  }
}

// `fist` is where this step moves the fist: a kinematic body gets there in the physics step that
// follows, and the last step must see the fist at the target.
void Hand::OutboundStep(Punch& punch, const engine::Vector3& fist) {
  // Only a flag: several physics steps can fall into one frame, and Update then stretches the arm
  // once for all of them.
  syncArm = true;
  StrikeBreakableOnTheWay(punch, fist);
  if (punch.pending.empty() || !resetTransform) return;
  const float travelled = engine::Vec3::Distance(fist, resetTransform->position());
  std::vector<PendingHitEffect> left;
  for (const PendingHitEffect& p : punch.pending) {
    // Effects still ahead are kept for a later step. The others leave the list whether or not
    // their component still exists, so none plays twice.
    if (p.distance > travelled) {
      left.push_back(p);
    } else if (ObjectHitEffect* effect = p.effect.get()) {
      effect->Play(p.hit.point, p.hit.normal);
    }
  }
  punch.pending = std::move(left);
}

// One outbound step carries the fist further than a pane of glass is thick, and a kinematic body
// only touches what it overlaps after the step: a breakable the fist sweeps through is struck.
void Hand::StrikeBreakableOnTheWay(Punch& punch, const engine::Vector3& fist) {
  const engine::Vector3 from = punch.last;
  // Moved on before the early returns below, so that the next sweep starts where this step ended
  // even if this one is skipped.
  punch.last = fist;
  const auto* sphere = dynamic_cast<const engine::SphereCollider*>(collider.get());
  engine::PhysicsWorld* world = engine::Physics::Find(scene());
  const engine::Vector3 path = fist - from;
  const float length = engine::Vec3::Magnitude(path);
  if (!sphere || !sphere->enabled() || !world || length < 1e-5f) return;
  const engine::Vector3 scale = sphere->transform().lossyScale();
  // A sphere takes the largest axis of its scale: radius 0.1 under scale (1, 2, -3) gives 0.3.
  const float radius =
      sphere->radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  engine::RaycastHit hit;
  if (!world->SphereCast(from, radius, path / length, hit, length, nonPlayerLayerMask)) return;
  engine::Rigidbody* body = hit.rigidbody.get();
  engine::Collider* other = hit.collider.get();
  // Other bodies are left to the physics contact, and striking them here as well would count them
  // twice.
  if (!body || !other || !body->GetComponent<Breakable>()) return;
  engine::ContactPoint point;
  point.point = hit.point;
  point.normal = hit.normal;
  engine::Collision collision;
  collision.collider = other;
  collision.rigidbody = body;
  collision.gameObject = &body->gameObject();
  collision.thisCollider = collider.get();
  // The span points at a local variable, so the handler must not keep the collision after it
  // returns.
  collision.contacts = std::span<const engine::ContactPoint>(&point, 1);
  OnFistCollision(collision);
}

void Hand::OutboundComplete(const Punch& punch) {
  onExtendedPunch.Invoke();
  // Off before the way back, so that the returning fist strikes nothing.
  if (engine::Collider* c = collider.get()) c->setEnabled(false);
  engine::Rigidbody* body = rigidbody.get();
  if (!body) return;
  const engine::Ref<Hand> self(*this);
  // Kept in the handle, so a press or release during the hold or the return can complete it early.
  // It goes to the start recorded at release.
  tween = engine::Tween::Move(*body, punch.start, kReturnSeconds)
              .SetEase(engine::Ease::InCubic)
              .SetUpdate(engine::UpdateType::Fixed)
              .SetDelay(kHoldSeconds)
              .OnUpdate([self] {
                if (Hand* h = self.get()) h->syncArm = true;
              })
              .OnComplete([self] {
                if (Hand* h = self.get()) h->ReturnComplete();
              });
}

void Hand::ReturnComplete() {
  tween = engine::Tween();  // finished: a grab below must not complete it again
  // Cleared before the grab and the event, so listeners of both find the punch finished.
  punching_ = false;
  if (PressHeld()) Grap();
  onCompletePunch.Invoke();
}

bool Hand::PressHeld() const {
  const Main* main = Main::instance;
  const InputManager* input = main ? main->input.get() : nullptr;
  return input && input->pointerDown;
}

float Hand::Extension() const {
  const engine::Rigidbody* body = rigidbody.get();
  if (!body || !resetTransform) return 0;
  return engine::Vec3::Distance(body->position(), resetTransform->position());
}

// The event goes out even when the arm cannot stretch. The scale grows with the total length: an
// arm of rest length 2 extended by 3 gets 3 / 2 + 1 = 2.5 times its rest scale.
void Hand::UpdateArm() {
  const float extension = Extension();
  onUpdatePunch.Invoke(extension);
  if (engine::Transform* arm = armTransform.get(); arm && defaultArmLength > 0) {
    engine::Vector3 scale = arm->localScale();
    scale.z = defaultArmScaleZ * (extension / defaultArmLength + 1);
    arm->setLocalScale(scale);
  }
}

void Hand::Update() {
  if (!syncArm) return;
  syncArm = false;
  UpdateArm();
}

void Hand::OnFistCollision(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject;
  if (!other) return;
  engine::Rigidbody* body = collision.rigidbody;
  // Fracture pieces and colliders without a body skip the whole strike, but can still set off a
  // gimmick at the end.
  if (body && !body->gameObject().CompareTag(engine::kFractureTag)) {
    const engine::Vector3 point =
        collision.contactCount() > 0 ? collision.GetContact(0).point : body->transform().position();
    Enemy* enemy = body->GetComponentInParent<Enemy>();
    // An enemy that is not yet initialized is treated like a plain body.
    if (enemy && !enemy->Initialized()) enemy = nullptr;
    // An enemy can be touched through several bodies in one flight. In punch 3 the first contact
    // finds a 2 stored, strikes and stores 3; the next finds 3 >= 3 and skips the sound and the
    // kill. The emphasis, hit stop and impulse below still apply to each contact.
    const bool alreadyStruck = enemy && enemy->punchId >= punchId;
    if (!alreadyStruck) {
      PlayWithRandomPitch(hitSE);
      if (!enemy) {
        PlayHitEffect(point);
      } else {
        enemy->punchId = punchId;
        if (enemy->killed) {
          PlayHitEffect(point);
        } else {
          if (Main* main = Main::instance) main->ShakeCamera();
          const engine::Vector3 velocity = rigidbody ? rigidbody->velocity() : engine::Vector3(0, 0, 0);
          enemy->KillWithEffect(Enemy::KillType::Punch, point, engine::Vec3::Normalized(velocity), kEnemyForce);
        }
      }
    }
    PlayerSwitches::PlayHitEmphasis(scene(), 0.2f, 0);
    if (other->GetComponent<Breakable>()) {
      PlayWithRandomPitch(breakSE);
      engine::FracturePool::Of(scene()).Shatter(*other);
      if (Level* l = level.get()) l->HitStop(kBreakHitStop);
    } else {
      // The push runs from the hand's own transform, not from the fist, towards the struck body.
      const engine::Vector3 away = engine::Vec3::Normalized(body->position() - transform().position());
      body->AddForce(away * power, engine::ForceMode::Impulse);
      if (Level* l = level.get()) l->HitStop(kHitStop);
    }
  }
  if (Gimic* gimic = other->GetComponent<Gimic>()) gimic->OnGimic();
}

void Hand::PlayWithRandomPitch(const std::shared_ptr<engine::AudioClip>& clip) {
  engine::AudioSource* source = audioSource.get();
  if (!source || !clip) return;
  source->pitch = scene().random().Range(0.9f, 1.1f);
  source->PlayOneShot(clip);
}

// The level's effect manager comes first and the one in Main is the fallback; with neither, no
// effect is shown.
void Hand::PlayHitEffect(const engine::Vector3& point) {
  EffectManager* effects = nullptr;
  if (Level* l = level.get()) effects = l->Effect().get();
  if (!effects && Main::instance) effects = Main::instance->effect.get();
  if (effects) effects->SetWorld(kHitEffect, point);
}
