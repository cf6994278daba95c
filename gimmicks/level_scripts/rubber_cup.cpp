/*
 * Keeps a cup ready on the player's fist and fixes it to what it meets. The manager copies the
 * template, parents the copy to the fist and remembers it as `item`; a grab makes another only
 * when `item` is empty. A cup that meets plain scenery sticks inside the trigger call, while one
 * that meets an enemy records it and picks the ragdoll part in LateUpdate. Both ways end in
 * StickTo, which empties the manager's `item` and so lets the next grab make a new cup.
 */
#include "gimmicks/level_scripts/rubber_cup.h"

#include <limits>
#include <string>

#include "engine/anim/jiggle_bones.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "game/player/player.h"
#include "gimmicks/level_scripts/contact.h"

void dv_6_RubberCupManager::Reflect(engine::TypeBuilder<dv_6_RubberCupManager>& t) {
  t.Field("cup", &dv_6_RubberCupManager::cup)
      .Check([](const dv_6_RubberCupManager& m, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<dv_6_RubberCup>(m.cup, "cup", out);
      });
}

// The first cup is made before the hand is looked up, so without a hand there is still a cup under
// the manager, but no grab listener to replace it.
void dv_6_RubberCupManager::Start() {
  engine::Debug::Log("[RubberCupManager.Start]");
  if (engine::ReportFieldProblems(*this)) return;
  if (Player* p = GetComponentInParent<Player>(true)) player = engine::Ref<Player>(*p);
  MakeCup();
  Hand* hand = player ? player->hand.get() : nullptr;
  if (!hand) {
    engine::Debug::LogWarning(transform().GetPath() + ": dv_6_RubberCupManager: no Player with a hand above it");
    return;
  }
  grabbedHand_ = engine::Ref<engine::Object>(*hand);
  // The listener holds a reference and not `this`, so a grab after the manager is gone does
  // nothing.
  engine::Ref<dv_6_RubberCupManager> self(*this);
  grabListener_ = hand->onGrab.Add([self] {
    if (dv_6_RubberCupManager* m = self.get()) m->OnGrab();
  });
}

void dv_6_RubberCupManager::OnDestroy() {
  // Empty when Start found no hand or the hand is already gone; there is then nothing to
  // unsubscribe from.
  if (auto* hand = engine::As<Hand>(grabbedHand_)) hand->onGrab.Remove(grabListener_);
}

void dv_6_RubberCupManager::OnGrab() {
  engine::Debug::Log("[RubberCupManager.OnGrab] " + (item ? item->transform().GetPath() : std::string("no cup")));
  if (!item) MakeCup();
}

void dv_6_RubberCupManager::MakeCup() {
  engine::GameObject* original = cup.get();
  if (!original) return;
  engine::GameObject& copy = scene().Instantiate(*original, Holder(), false);
  // The template's own local pose and scale are overwritten before the copy is activated, so it
  // becomes active already in place on the holder.
  copy.transform().SetLocalPositionAndRotation(engine::kVectorZero, engine::Quaternion(1, 0, 0, 0));
  copy.transform().setLocalScale({1, 1, 1});
  copy.SetActive(true);
  ++made;
  // The two references point at each other: `item` tells the manager a cup is held, and `manager`
  // lets the cup clear it on sticking. A copy without the component is still counted in `made` but
  // does not become `item`.
  if (auto* c = copy.GetComponent<dv_6_RubberCup>()) {
    c->manager = engine::Ref<dv_6_RubberCupManager>(*this);
    item = engine::Ref<dv_6_RubberCup>(*c);
  }
}

// The worn hand is made at run time, so the manager cannot sit on the fist as the cups' parent:
// a cup is made on the fist instead, and a held cup is moved there when the hand comes later. Its
// collider then moves with the fist's body within the physics step, and meets what the fist
// strikes before the blow throws it away.
engine::Transform* dv_6_RubberCupManager::Holder() {
  Hand* hand = player ? player->hand.get() : nullptr;
  engine::Rigidbody* fist = hand ? hand->rigidbody.get() : nullptr;
  return fist ? &fist->transform() : &transform();
}

void dv_6_RubberCupManager::LateUpdate() {
  dv_6_RubberCup* held = item.get();
  engine::Transform* holder = Holder();
  // Work is done only when the holder differs from the cup's parent, as when the fist appears
  // after the cup was made. A stuck cup is no longer `item`, so it is not pulled back.
  if (!held || held->transform().parent() == holder) return;
  held->transform().SetParent(holder, false);
  held->transform().SetLocalPositionAndRotation(engine::kVectorZero, engine::Quaternion(1, 0, 0, 0));
}

// ---- the cup ----

void dv_6_RubberCup::Reflect(engine::TypeBuilder<dv_6_RubberCup>& t) {
  t.Field("audioSource", &dv_6_RubberCup::audioSource)
      .Field("audioClip", &dv_6_RubberCup::audioClip)
      .Field("jiggle", &dv_6_RubberCup::jiggle)
      .Field("setParent", &dv_6_RubberCup::setParent)
      .Check([](const dv_6_RubberCup& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::AudioSource>(c.audioSource, "audioSource", out, true);
        engine::RequireRef<engine::JiggleBones>(c.jiggle, "jiggle", out, true);
      });
}

void dv_6_RubberCup::Start() {
  // The result is not used: both checked references are optional, and a cup with a reported
  // problem can still stick.
  engine::ReportFieldProblems(*this);
  if (auto* j = engine::As<engine::JiggleBones>(jiggle)) j->setEnabled(false);
}

void dv_6_RubberCup::OnTriggerEnter(engine::Collider* other) {
  // The first accepted contact decides: a stuck cup, or one that has already chosen an enemy,
  // ignores later ones.
  if (setParent || targetEnemy) return;
  const engine::GameObject& o = other->gameObject();
  if (o.name() == "Ground" || o.GetComponentInParent<Player>(true) || level_scripts::IsHand(other)) return;
  if (const auto* cupOf = o.GetComponentInParent<dv_6_RubberCup>(true); cupOf && cupOf != this) return;
  // For an enemy only the target is noted; LateUpdate chooses the part, since the touched collider
  // need not be the nearest.
  if (Enemy* e = level_scripts::EnemyOf(other)) {
    targetEnemy = engine::Ref<engine::Object>(*e);
    return;
  }
  StickTo(other->transform());
}

void dv_6_RubberCup::LateUpdate() {
  Enemy* e = engine::As<Enemy>(targetEnemy);
  if (setParent || !e) return;
  // The enemy's part nearest the cup, whichever part it touched.
  engine::Rigidbody* nearest = nullptr;
  // Starting at infinity lets the first live body win, and the strict comparison keeps the earlier
  // one on a tie. Squared distances order the same way: 0.3 and 0.5 compare as 0.09 and 0.25.
  float best = std::numeric_limits<float>::infinity();
  for (const auto& ref : e->GetRagdollRigidbodies())
    if (engine::Rigidbody* b = ref.get()) {
      const float d = engine::Vec3::SqrMagnitude(b->transform().position() - transform().position());
      if (d < best) best = d, nearest = b;
    }
  // With no live body the target is kept, and the search runs again next frame.
  if (!nearest) return;
  transform().setPosition(nearest->transform().position());
  StickTo(nearest->transform());
}

void dv_6_RubberCup::StickTo(engine::Transform& target) {
  setParent = true;
  transform().SetParent(&target, true);
  engine::Debug::Log("dv_6_RubberCup: stuck to " + target.gameObject().name());
  if (auto* sound = engine::As<engine::AudioSource>(audioSource); sound && audioClip) {
    sound->pitch = scene().random().Range(0.9f, 1.1f);
    sound->PlayOneShot(audioClip);
  }
  if (auto* j = engine::As<engine::JiggleBones>(jiggle)) j->setEnabled(true);
  // Cleared only if this cup is still the held one, so that a cup sticking late cannot empty the
  // slot of a newer one.
  if (dv_6_RubberCupManager* m = manager.get(); m && m->item.get() == this) m->item.reset();
  manager.reset();
}
