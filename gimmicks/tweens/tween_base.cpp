/*
 * Turns designer-set fields into engine tweens on the component's own transform. Each StartTween
 * works out a target or path, creates the tween and passes it through Configure, which applies the
 * shared ease, loops and delay. Configure also clears the finished flag, and for plays that can
 * finish it hooks the completion that sets it again. The path play differs in needing waypoints
 * collected at creation.
 */
#include "gimmicks/tweens/tween_base.h"

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace {
// Kill behaviour of the move and the rotation: a note in the log, the object stays where it is.
constexpr const char* kKilledBehavior = "DoKilledBehavior";
}  // namespace

void TweenBase::Reflect(engine::TypeBuilder<TweenBase>& t) {
  t.Field("isUseDefaultValue", &TweenBase::isUseDefaultValue)
      .Field("targetVector", &TweenBase::targetVector)
      .Field("behaveDuration", &TweenBase::behaveDuration)
      .Field("delayDuration", &TweenBase::delayDuration)
      .Field("isUseOnStart", &TweenBase::isUseOnStart)
      .Field("_ease", &TweenBase::_ease)
      .Field("loopAmount", &TweenBase::loopAmount)
      .Field("_loopType", &TweenBase::_loopType)
      .Field("_updateType", &TweenBase::_updateType)
      .Method("StartTween", &TweenBase::StartTween)
      .Method("ReverseTween", &TweenBase::ReverseTween)
      .Method("KillTweenBehavior", &TweenBase::KillTweenBehavior);
}

void TweenBase::Start() {
  if (isUseOnStart) StartTween();
}

// Clearing the flag first keeps a replay from still reporting the previous play as finished. The
// flag is set only on completion, so a play looping for ever (-1) leaves it false, and so does one
// created with `finishes` false.
engine::Tween TweenBase::Configure(engine::Tween tween, int loops, engine::LoopType loopType, bool finishes) {
  _isBehaviorFinished = false;
  tween.SetEase(_ease).SetLoops(loops, loopType).SetDelay(delayDuration);
  if (finishes) {
    // The callback holds a Ref instead of a bare this and tests it when called, because the
    // component may be destroyed before the tween completes.
    const engine::Ref<TweenBase> self(this);
    tween.OnComplete([self] {
      if (TweenBase* b = self.get()) b->_isBehaviorFinished = true;
    });
  }
  return tween;
}

// ---- SimpleMove ----

void SimpleMove::Reflect(engine::TypeBuilder<SimpleMove>& t) { t.Base<TweenBase>(); }

void SimpleMove::StartTween() {
  // As an offset the target is measured from the position at the moment of the call: at (5, 0, 0)
  // with targetVector (2, 0, 0) the object heads for (7, 0, 0).
  const engine::Vector3 to = isUseDefaultValue ? transform().position() + targetVector : targetVector;
  Configure(engine::Tween::Move(transform(), to, behaveDuration), loopAmount, _loopType, true);
}

void SimpleMove::ReverseTween() {
  // The offset is taken back from the current position, not a remembered start: from (7, 0, 0)
  // with (2, 0, 0) it returns to (5, 0, 0), but a call halfway through the forward move ends short
  // of that on the far side. It is a single play whatever loopAmount says.
  const engine::Vector3 to = isUseDefaultValue ? transform().position() - targetVector : -targetVector;
  Configure(engine::Tween::Move(transform(), to, behaveDuration), 1, engine::LoopType::Restart, true);
}

void SimpleMove::KillTweenBehavior() { engine::Debug::Log(kKilledBehavior); }

// ---- SimpleRotate ----

void SimpleRotate::Reflect(engine::TypeBuilder<SimpleRotate>& t) { t.Base<TweenBase>(); }

void SimpleRotate::StartTween() {
  const engine::Vector3 to = isUseDefaultValue ? transform().localEulerAngles() + targetVector : targetVector;
  // Because Fast takes the shortest way, a target of 270 degrees from 0 turns 90 degrees
  // backwards, and a full 360 shows no turn.
  Configure(engine::Tween::LocalRotate(transform(), to, behaveDuration, engine::RotateMode::Fast), loopAmount,
            _loopType, true);
}

void SimpleRotate::ReverseTween() {
  const engine::Vector3 to = isUseDefaultValue ? transform().localEulerAngles() - targetVector : -targetVector;
  Configure(engine::Tween::LocalRotate(transform(), to, behaveDuration, engine::RotateMode::Fast), 1,
            engine::LoopType::Restart, true);
}

void SimpleRotate::KillTweenBehavior() { engine::Debug::Log(kKilledBehavior); }

// ---- SimpleShake ----

void SimpleShake::Reflect(engine::TypeBuilder<SimpleShake>& t) {
  t.Base<TweenBase>()
      .Field("strength", &SimpleShake::strength)
      .Field("vibrato", &SimpleShake::vibrato)
      .Field("randomness", &SimpleShake::randomness)
      .Field("isFade", &SimpleShake::isFade);
}

void SimpleShake::StartTween() {
  // The loop type is fixed to Restart, so _loopType has no effect on a shake.
  Configure(engine::Tween::ShakePosition(transform(), behaveDuration, engine::Vector3(strength), vibrato, randomness,
                                         /*snapping=*/false, isFade),
            loopAmount, engine::LoopType::Restart, false);
}

// ---- SimplePathFollowTween ----

std::vector<engine::Vector3> WaypointsUnder(const engine::GameObject& parent) {
  std::vector<engine::Vector3> points;
  const std::vector<const engine::GameObject*> all = engine::HierarchyOf(parent);
  // Index 0 is the parent itself, hence the start at 1. The positions are copied, so moving a
  // waypoint object later does not change the path.
  for (std::size_t i = 1; i < all.size(); ++i) points.push_back(all[i]->transform().position());
  return points;
}

void SimplePathFollowTween::Reflect(engine::TypeBuilder<SimplePathFollowTween>& t) {
  t.Base<TweenBase>()
      .Field("pathParent", &SimplePathFollowTween::pathParent)
      .Field("_pathType", &SimplePathFollowTween::_pathType)
      .Field("isSetLookAt", &SimplePathFollowTween::isSetLookAt)
      .Field("lookAtForwardTime", &SimplePathFollowTween::lookAtForwardTime)
      .Field("lookAtTargetAxis", &SimplePathFollowTween::lookAtTargetAxis)
      .Check([](const SimplePathFollowTween& p, std::vector<engine::FieldProblem>& out) {
        if (!p.pathParent) out.push_back({"pathParent", "is not set"});
        else if (p.pathParent->transform().childCount() == 0) out.push_back({"pathParent", "has no waypoints under it"});
      });
}

void SimplePathFollowTween::Awake() {
  // Leaving early keeps _pathes empty, which is how StartTween knows there is nothing to follow.
  if (engine::ReportFieldProblems(*this)) return;
  _pathes = WaypointsUnder(*pathParent);
}

void SimplePathFollowTween::StartTween() {
  if (_pathes.empty()) return;  // reported at creation
  // The object jumps to the first waypoint at once, even when delayDuration then holds the tween
  // back.
  transform().setPosition(_pathes.front());
  // The false leaves the path open: it ends on the last waypoint, and each further loop restarts
  // from the first.
  engine::Tween path = engine::Tween::Path(transform(), _pathes, behaveDuration, _pathType, false, 10);
  path.SetUpdate(_updateType);
  if (isSetLookAt) path.SetLookAt(lookAtForwardTime, lookAtTargetAxis);
  Configure(path, loopAmount, engine::LoopType::Restart, true);
}
