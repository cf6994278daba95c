/*
 * Plays a list of tween entries in turn from one coroutine. Start checks the fields and launches
 * the routine, which asks MayPlay before an entry, waits for that entry to finish, then asks
 * MayContinue before it steps the index. The subclasses set isKilledTween, one by polling an enemy
 * every frame and the other on a collision. The routine sees the flag only at those two questions,
 * so a stop in the middle of a wait takes effect when the wait ends.
 */
#include "gimmicks/tweens/tweens_handler.h"

#include <string>

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/tween/tween.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"  // enemy.h reads its level
#include "game/hand/hand.h"
#include "gimmicks/tweens/tween_base.h"

namespace {
constexpr const char* kTweenKilled = "TweenKilled";
constexpr const char* kStopPathTween = "StopPathTween";
}  // namespace

void TweensHandlerBase::Reflect(engine::TypeBuilder<TweensHandlerBase>& t) {
  t.Field("Tweens", &TweensHandlerBase::Tweens)
      .Field("isLoop", &TweensHandlerBase::isLoop)
      .Field("killTween", &TweensHandlerBase::killTween)
      .Check([](const TweensHandlerBase& h, std::vector<engine::FieldProblem>& out) {
        for (std::size_t i = 0; i < h.Tweens.size(); ++i)
          engine::RequireRef<TweenBase>(h.Tweens[i], "Tweens[" + std::to_string(i) + "]", out);
      });
}

void TweensHandlerBase::Start() {
  broken_ = engine::ReportFieldProblems(*this);
  // An empty list must not start the routine: with isLoop set it would flip between the two
  // directions for ever without reaching a yield.
  if (!broken_ && !Tweens.empty()) StartCoroutine(SetTweens());
}

engine::Routine TweensHandlerBase::SetTweens() {
  for (;;) {
    if (MayPlay() && index >= 0 && index < static_cast<int>(Tweens.size())) {
      const engine::Ref<TweenBase> entry(engine::As<TweenBase>(Tweens[static_cast<std::size_t>(index)]));
      if (TweenBase* e = entry.get()) {
        if (isReverse) e->ReverseTween();
        else e->StartTween();
      }
      // A destroyed entry never completes, as one that loops for ever.
      co_yield engine::WaitUntil{[entry] { return entry && entry->isBehaviorFinished(); }};
    }
    if (!MayContinue()) co_return;
    index += isReverse ? -1 : 1;
    const bool inside = index >= 0 && index < static_cast<int>(Tweens.size());
    // Turning round undoes the step just taken, so the end entry plays again the other way: with
    // three entries, index 2 steps to 3, isReverse turns on and index returns to 2. Later 0 steps
    // to -1 and returns to 0.
    if (!inside && isLoop) {
      isReverse = !isReverse;
      index += isReverse ? -1 : 1;
    }
    engine::Debug::Log(std::to_string(index));
    if (!inside && !isLoop) co_return;
  }
}

// ---- TweensHandler ----

void TweensHandler::Reflect(engine::TypeBuilder<TweensHandler>& t) { t.Base<TweensHandlerBase>(); }

void TweensHandler::Awake() { _enemy = engine::Ref<Enemy>(GetComponent<Enemy>()); }

// Without an Enemy on the object this does nothing. The flag set at the end makes the kill run
// once, although killed is read every frame.
void TweensHandler::Update() {
  const Enemy* enemy = _enemy.get();
  if (!enemy || !enemy->killed || isKilledTween) return;
  for (const engine::Ref<engine::Object>& t : Tweens)
    if (TweenBase* entry = engine::As<TweenBase>(t)) entry->KillTweenBehavior();
  engine::Tween::KillTweensOf(gameObject());
  isKilledTween = true;
}

// ---- CupTweensHandler ----

void CupTweensHandler::Reflect(engine::TypeBuilder<CupTweensHandler>& t) { t.Base<TweensHandlerBase>(); }

void CupTweensHandler::OnCollisionEnter(const engine::Collision& collision) {
  // The hand's fist is a child of the object carrying the Hand.
  if (isKilledTween || !collision.gameObject || !collision.gameObject->GetComponentInParent<Hand>(true)) return;
  engine::Tween::KillTweensOf(gameObject());
  isKilledTween = true;
  engine::Debug::Log(kTweenKilled);
}

bool CupTweensHandler::MayPlay() const {
  if (isKilledTween) engine::Debug::Log(kTweenKilled);
  return !isKilledTween;
}

bool CupTweensHandler::MayContinue() const {
  if (isKilledTween) engine::Debug::Log(kStopPathTween);
  return !isKilledTween;
}
