/*
 * Runs short reactions to triggers and hits: a swallowing animation, an opening chest, a kill
 * volume and an event relay. The entry points OnAnimtionEvent, OnTrigger and OnHit are registered
 * by name, and the last two start tweens that go on without further calls. The chest depends on
 * its Start, which hides the content and records the height OnHit later raises it to. The kill
 * volume works from trigger entries and a countdown shared by all enemies.
 */
#include "gimmicks/small_kits/qen.h"

#include <vector>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/math/ease.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"

namespace Qen {

void AnimtionEvent::Reflect(engine::TypeBuilder<AnimtionEvent>& t) {
  t.Field("_onAnimtionEvent", &AnimtionEvent::_onAnimtionEvent).Method("OnAnimtionEvent", &AnimtionEvent::OnAnimtionEvent);
}

// ---- swallowed ----

void EatByTRex::Reflect(engine::TypeBuilder<EatByTRex>& t) {
  t.Field("_duration", &EatByTRex::_duration).Method("OnTrigger", &EatByTRex::OnTrigger);
}

void EatByTRex::OnTrigger() {
  engine::Transform& t = transform();
  // Relative, so (0,0,1) is a step from the present place and not a destination.
  engine::Tween::Move(t, {0, 0, 1}, _duration).SetRelative();
  // A full turn ends where it began, so restarting at linear speed shows no jump. FastBeyond360
  // keeps the 360 from being shortened to no turn at all.
  engine::Tween::LocalRotate(t, {0, 0, 360}, 0.5f, engine::RotateMode::FastBeyond360)
      .SetRelative()
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
  engine::Tween::Scale(t, 0.0f, _duration);
}

// ---- chest ----

void HitableChest::Reflect(engine::TypeBuilder<HitableChest>& t) {
  t.Field("chestLid", &HitableChest::chestLid)
      .Field("chestContent", &HitableChest::chestContent)
      .Field("_originContentY", &HitableChest::_originContentY)
      .Method("OnHit", &HitableChest::OnHit)
      .Check([](const HitableChest& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(c.chestLid, "chestLid", out);
        engine::RequireRef<engine::GameObject>(c.chestContent, "chestContent", out);
      });
}

void HitableChest::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  ready_ = true;
  engine::Transform& content = chestContent->transform();
  chestContent->SetActive(false);
  engine::Vector3 p = content.localPosition();
  // Must be read before y is zeroed, and replaces any loaded value: content at local y 0.8 is sunk
  // to 0 and rises to 0.8 on a hit.
  _originContentY = p.y;
  p.y = 0;
  content.setLocalPosition(p);
}

void HitableChest::OnHit() {
  // Without a completed Start the rest height is not recorded. The references are tested again
  // because either object may have gone since.
  if (!ready_ || !chestLid || !chestContent) return;
  // The content's colliders step aside while it rises through the lid.
  std::vector<engine::Ref<engine::Collider>> colliders;
  for (engine::Collider* c : chestContent->GetComponentsInChildren<engine::Collider>(true)) {
    c->setEnabled(false);
    colliders.emplace_back(*c);
  }
  if (!colliders.empty())
    engine::Sequence::Create(scene()).SetTarget(*this).AppendInterval(kColliderPause).AppendCallback([colliders] {
      // Runs kColliderPause, 0.2 s, after the hit, while the 0.5 s rise is still under way. The
      // list is captured by copy as the local one is gone by then, and a collider destroyed
      // meanwhile is skipped.
      for (const auto& c : colliders)
        if (engine::Collider* collider = c.get()) collider->setEnabled(true);
    });
  engine::Tween::LocalRotate(chestLid->transform(), {-120, 0, 0}, kOpenSeconds).SetEase(engine::Ease::OutBounce);
  engine::Transform& content = chestContent->transform();
  engine::Tween::LocalRotate(content, {0, 360, 0}, kOpenSeconds, engine::RotateMode::FastBeyond360)
      .SetRelative()
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
  // OutBack carries the content a little past its rest height before it settles.
  engine::Tween::LocalMoveY(content, _originContentY, kOpenSeconds).SetEase(engine::Ease::OutBack);
  chestContent->SetActive(true);
}

// ---- kill volume ----

void KillOnTrigger::Reflect(engine::TypeBuilder<KillOnTrigger>& t) {
  t.Field("_killType", &KillOnTrigger::_killType)
      .Field("_forceDir", &KillOnTrigger::_forceDir)
      .Field("_force", &KillOnTrigger::_force)
      .Field("_beforeKill", &KillOnTrigger::_beforeKill)
      .Field("_includeKilled", &KillOnTrigger::_includeKilled)
      .Field("_hitCoolDown", &KillOnTrigger::_hitCoolDown)
      .Field("_timer", &KillOnTrigger::_timer);
}

// Runs on below zero; zero or less means a dead body may be struck.
void KillOnTrigger::Update() { _timer -= time().deltaTime(); }

// The enemy is looked up from the collider through its parents, so a limb counts for the whole
// body. A living enemy is struck whatever the timer says, but that strike restarts it: with 0.2 s,
// another limb entering 0.1 s later is ignored and one at 0.25 s can be struck.
void KillOnTrigger::OnTriggerEnter(engine::Collider* other) {
  Enemy* enemy = other->gameObject().GetComponentInParent<Enemy>(true);
  if (!enemy) return;
  if (!enemy->killed) {
    // Raised before the strike, so listeners run while the enemy is still alive.
    _beforeKill.Invoke();
    Strike(*enemy, *other);
  } else if (_includeKilled && _timer <= 0) {
    Strike(*enemy, *other);
  }
}

void KillOnTrigger::Strike(Enemy& enemy, const engine::Collider& other) {
  // The hit point is the spot on the entering collider closest to this object's position.
  enemy.KillWithEffect(_killType, other.ClosestPoint(transform().position()), _forceDir, _force);
  _timer = _hitCoolDown;
}

}  // namespace Qen
