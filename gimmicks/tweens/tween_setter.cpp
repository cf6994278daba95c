/*
 * SetTween starts a motion on the setter's own object and UnSetTween kills the tweens of that
 * object, so a caller can switch it without knowing which kind it is. The path follower loops
 * round waypoints that come from its own fields or from a PathMover. The wing tweens move the
 * object vertically and share a field check in Awake, whose result SetTween tests before doing
 * anything.
 */
#include "gimmicks/tweens/tween_setter.h"

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"

void TweenSetter::Reflect(engine::TypeBuilder<TweenSetter>& t) {
  t.Method("SetTween", &TweenSetter::SetTween).Method("UnSetTween", &TweenSetter::UnSetTween);
}

// ---- PathFollowTween ----

void PathFollowTween::Reflect(engine::TypeBuilder<PathFollowTween>& t) {
  t.Base<TweenSetter>()
      .Field("_pathes", &PathFollowTween::_pathes)
      .Field("lookAtVector", &PathFollowTween::lookAtVector)
      .Field("pathes", &PathFollowTween::pathes)
      .Field("moveSpeed", &PathFollowTween::moveSpeed);
}

void PathFollowTween::Awake() {
  // Unset entries are skipped silently. The positions are appended, so points already in `pathes`
  // come first in the lap.
  for (const engine::Ref<engine::GameObject>& p : _pathes)
    if (const engine::GameObject* point = p.get()) pathes.push_back(point->transform().position());
}

void PathFollowTween::SetTween() {
  engine::Debug::Log("SetPath");
  if (pathes.empty()) {
    // Neither its own waypoints nor a path mover's: stays where it is.
    engine::Debug::LogError(transform().GetPath() + ": PathFollowTween.pathes: has no waypoints");
    return;
  }
  // moveSpeed is passed as the duration of a lap in seconds, so a larger value means a slower
  // follower. The closed path leads from the last waypoint back to the first, which lets the
  // Restart loop go round without a jump.
  engine::Tween::Path(transform(), pathes, moveSpeed, engine::PathType::CatmullRom, /*closed=*/true, 10)
      .SetLoops(-1, engine::LoopType::Restart)
      .SetEase(engine::Ease::Linear)
      .SetLookAt(0.1f, lookAtVector)
      .SetUpdate(engine::UpdateType::Fixed);
}

void PathFollowTween::UnSetTween() { engine::Tween::KillTweensOf(gameObject()); }

// ---- the wing tweens ----

void WingTween::Reflect(engine::TypeBuilder<WingTween>& t) {
  t.Base<TweenSetter>()
      .Field("moveYAmount", &WingTween::moveYAmount)
      .Field("moveDuration", &WingTween::moveDuration)
      .Field("feathers", &WingTween::feathers)
      .Field("ease", &WingTween::ease)
      .Check([](const WingTween& w, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::ParticleSystem>(w.feathers, "feathers", out, /*optional=*/true);
      });
}

void WingTween::Awake() { broken_ = engine::ReportFieldProblems(*this); }

// Killing the tweens leaves the object at whatever height it had reached. The feathers are
// optional and play only if a particle system is set.
void WingTween::UnSetTween() {
  engine::Tween::KillTweensOf(gameObject());
  if (engine::ParticleSystem* p = engine::As<engine::ParticleSystem>(feathers)) p->Play();
}

void WingFlyingTween::Reflect(engine::TypeBuilder<WingFlyingTween>& t) { t.Base<WingTween>(); }

void WingFlyingTween::SetTween() {
  if (broken_) return;
  // From y = 2 with moveYAmount 0.5 the object swings between 2 and 2.5. The height is read at the
  // call, so calling again in mid-swing would measure from there.
  engine::Tween::MoveY(transform(), transform().position().y + moveYAmount, moveDuration)
      .SetEase(ease)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetUpdate(engine::UpdateType::Fixed);
}

void SlowDownTween::Reflect(engine::TypeBuilder<SlowDownTween>& t) {
  t.Base<WingTween>()
      .Field("_rigidbody", &SlowDownTween::_rigidbody)
      .Check([](const SlowDownTween& s, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Rigidbody>(s._rigidbody, "_rigidbody", out);
      });
}

void SlowDownTween::SetTween() {
  // This test must come first, as the body is used below without a null test.
  if (broken_) return;
  // A kinematic body is no longer driven by gravity or forces, which would otherwise work against
  // the tweened height.
  engine::As<engine::Rigidbody>(_rigidbody)->setIsKinematic(true);
  // No loops are set, so this is one move to the new height, where the object then stays.
  engine::Tween::MoveY(transform(), transform().position().y + moveYAmount, moveDuration)
      .SetEase(ease)
      .SetUpdate(engine::UpdateType::Fixed);
}
