/*
 * Ties a tween's life to the enemy on the same object: Start looks the enemy up once and may set
 * the tween going, then Update polls the enemy's killed flag and stops everything a single time.
 */
#include "gimmicks/tweens/enemy_tweener.h"

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/tween/tween.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"  // enemy.h reads its level
#include "gimmicks/tweens/tween_setter.h"

void EnemyTweener::Reflect(engine::TypeBuilder<EnemyTweener>& t) {
  t.Field("tween", &EnemyTweener::tween)
      .Field("isNotSetOnAwake", &EnemyTweener::isNotSetOnAwake)
      .Check([](const EnemyTweener& e, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<TweenSetter>(e.tween, "tween", out, /*optional=*/true);
      });
}

void EnemyTweener::Start() {
  broken_ = engine::ReportFieldProblems(*this);
  _enemy = engine::Ref<Enemy>(GetComponent<Enemy>());
  if (broken_) return;
  if (TweenSetter* setter = engine::As<TweenSetter>(tween); setter && !isNotSetOnAwake) setter->SetTween();
}

void EnemyTweener::Update() {
  const Enemy* enemy = _enemy.get();
  if (broken_ || isUnsetTween || !enemy || !enemy->killed) return;
  // PathFollowTween and WingTween kill the tweens of the setter's own object, which may be another
  // one, so this object's are killed as well.
  if (TweenSetter* setter = engine::As<TweenSetter>(tween)) setter->UnSetTween();
  engine::Tween::KillTweensOf(gameObject());
  isUnsetTween = true;
}
