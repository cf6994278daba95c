/*
 * Waits for one enemy's death, then starts the configured tweens on its own object. LateUpdate
 * polls the enemy's `killed` flag, and each setting builds its own tween in Move. A body on the
 * object is switched to kinematic for the slide and back by the tween's completion callback.
 */
#include "gimmicks/listeners/dead_listener.h"

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"  // enemy.h reads its level

void DeadListener::MoveSetting::Reflect(engine::TypeBuilder<MoveSetting>& t) {
  t.Field("_position", &MoveSetting::_position)
      .Field("_duration", &MoveSetting::_duration)
      .Field("_ease", &MoveSetting::_ease)
      .Field("_isRelative", &MoveSetting::_isRelative)
      .Field("_delay", &MoveSetting::_delay);
}

void DeadListener::Reflect(engine::TypeBuilder<DeadListener>& t) {
  t.Field("_target", &DeadListener::_target)
      .Field("_moveSettings", &DeadListener::_moveSettings)
      .Check([](const DeadListener& d, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(d._target, "_target", out);
      });
}

void DeadListener::MoveSetting::Move(engine::Transform& t) const {
  engine::Tween move =
      engine::Tween::Move(t, _position, _duration).SetEase(_ease).SetRelative(_isRelative).SetDelay(_delay);
  if (engine::Rigidbody* body = t.gameObject().GetComponent<engine::Rigidbody>()) {
    // Set as the tween is created and not when it begins to move, so physics does not carry the
    // body off during the delay.
    body->setIsKinematic(true);
    const engine::Ref<engine::Rigidbody> ref(body);
    move.OnComplete([ref] {
      if (engine::Rigidbody* b = ref.get()) b->setIsKinematic(false);
    });
  }
}

void DeadListener::Start() { broken_ = engine::ReportFieldProblems(*this); }

void DeadListener::LateUpdate() {
  if (broken_) return;
  const Enemy* enemy = engine::As<Enemy>(_target);
  if (!enemy || !enemy->killed) return;
  // Disabled before the moves start, so that later frames do not start them again.
  setEnabled(false);
  for (const MoveSetting& m : _moveSettings) m.Move(transform());
}
