// Tweens: values that move from where they are to an end value over time, with an ease, a delay,
// loops and callbacks; sequences of them; shakes; path walks.
//
//   Tween::Move(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo)
//       .OnComplete([] { ... });
//
// A tween is owned by the scene's TweenManager (a SceneSystem the app adds). `Tween` and
// `Sequence` are small handles with a generation: once the tween has died (completed, killed, or
// its target destroyed) every operation on an old handle does nothing and every query answers
// "not active", so holding a handle is always safe.
//
// A tween starts on its first update after its delay: only then does it read its start value, so
// a move appended to a sequence starts where the previous move ended. The default ease is
// OutQuad (Ease::Unset); sequences and shakes default to Linear. A tween whose target object is
// destroyed dies with it at its next update, without callbacks.
//
// Sections: handles and options (TweenHandle, TweenOptions) - Tween and its factories - Sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/object.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tween_types.h"

namespace engine {

class Rigidbody;
class Scene;
class Transform;
class TweenManager;

// The manager a free-standing (virtual) tween belongs to: a scene's, or a manager given directly.
struct TweenContext {
  TweenContext(Scene& scene);           // NOLINT: implicit on purpose
  TweenContext(TweenManager& manager);  // NOLINT
  TweenManager* manager = nullptr;
};

// Operations common to tweens and sequences. On a tween nested in a sequence the playback
// controls (Kill, Complete, Pause, Play) are refused with a warning: the sequence drives it.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(TweenId id) : id_(id) {}

  TweenId id() const { return id_; }
  // Alive: created and not yet completed, killed or dropped with its target.
  bool IsActive() const;
  bool IsPlaying() const;  // active and not paused
  bool IsNested() const;   // part of a sequence
  // Seconds played after the delay: within the current play, or over all plays.
  float Elapsed(bool includeLoops = true) const;
  // One play, or every play (infinite loops: -1).
  float Duration(bool includeLoops = true) const;
  int CompletedLoops() const;

  // Without completion: stops where it is and runs OnKill. With completion: as Complete().
  void Kill(bool complete = false) const;
  // Jumps to the end value of the last play (for endless loops: of the current play), runs
  // OnComplete, then dies (OnKill).
  void Complete() const;
  void Pause() const;
  void Play() const;

  explicit operator bool() const { return IsActive(); }

 protected:
  void SetEaseImpl(Ease ease, float overshootOrAmplitude, float period) const;
  void SetEaseCurveImpl(const AnimationCurve& curve) const;
  void SetLoopsImpl(int loops, LoopType type) const;
  void SetDelayImpl(float seconds) const;
  void SetRelativeImpl(bool relative) const;
  void SetUpdateImpl(UpdateType type, bool independentOfTimeScale) const;
  void SetIgnoreTimeScaleImpl(bool independentOfTimeScale) const;
  void SetTargetImpl(const Object* target) const;
  void SetLookAtImpl(float lookAhead, const Vector3& forwardAxis, const Vector3& up) const;
  enum class CallbackKind { Start, Update, StepComplete, Complete, Kill };
  void SetCallbackImpl(CallbackKind kind, TweenCallback callback) const;

  TweenId id_;
};

// The fluent setters; each returns the handle again. Settings take effect only before the tween
// starts (ease and callbacks at any time).
template <class Self>
class TweenOptions : public TweenHandle {
 public:
  TweenOptions() = default;
  explicit TweenOptions(TweenId id) : TweenHandle(id) {}

  Self SetEase(Ease ease, float overshootOrAmplitude = 1.70158f, float period = 0.0f) const {
    SetEaseImpl(ease, overshootOrAmplitude, period);
    return self();
  }
  // The curve maps normalised time [0, 1] to progress (0 = start value, 1 = end value).
  Self SetEase(const AnimationCurve& curve) const {
    SetEaseCurveImpl(curve);
    return self();
  }
  // loops: number of plays (0 counts as 1); -1 plays for ever.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
    SetLoopsImpl(loops, type);
    return self();
  }
  Self SetDelay(float seconds) const {
    SetDelayImpl(seconds);
    return self();
  }
  // The end value is an offset from the start value.
  Self SetRelative(bool relative = true) const {
    SetRelativeImpl(relative);
    return self();
  }
  Self SetUpdate(UpdateType type, bool independentOfTimeScale = false) const {
    SetUpdateImpl(type, independentOfTimeScale);
    return self();
  }
  // Keeps the update type; true advances by real time, ignoring the time scale.
  Self SetUpdate(bool independentOfTimeScale) const {
    SetIgnoreTimeScaleImpl(independentOfTimeScale);
    return self();
  }
  // The object whose destruction kills the tween and by which TweensOf finds it.
  Self SetTarget(const Object& target) const {
    SetTargetImpl(&target);
    return self();
  }
  // Path tweens only: keep the object's local `forwardAxis` pointing at the point `lookAhead`
  // (a fraction of the path) ahead.
  Self SetLookAt(float lookAhead, const Vector3& forwardAxis = kVectorForward, const Vector3& up = kVectorUp) const {
    SetLookAtImpl(lookAhead, forwardAxis, up);
    return self();
  }
  // Once, when the tween first starts (after its delay).
  Self OnStart(TweenCallback callback) const { return On(CallbackKind::Start, std::move(callback)); }
  // After every update that moved the value.
  Self OnUpdate(TweenCallback callback) const { return On(CallbackKind::Update, std::move(callback)); }
  // At the end of every play, the last one included.
  Self OnStepComplete(TweenCallback callback) const { return On(CallbackKind::StepComplete, std::move(callback)); }
  // When the last play ends or Complete is called.
  Self OnComplete(TweenCallback callback) const { return On(CallbackKind::Complete, std::move(callback)); }
  // When the tween dies by Kill or after completing (not when its target is destroyed).
  Self OnKill(TweenCallback callback) const { return On(CallbackKind::Kill, std::move(callback)); }

 private:
  Self On(CallbackKind kind, TweenCallback callback) const {
    SetCallbackImpl(kind, std::move(callback));
    return self();
  }
  Self self() const { return Self(id_); }
};

class Tween : public TweenOptions<Tween> {
 public:
  Tween() = default;
  explicit Tween(TweenId id) : TweenOptions(id) {}

  // ---- transforms (the manager is the transform's scene's) ----
  static Tween Move(Transform& target, const Vector3& to, float duration);  // world position
  static Tween MoveX(Transform& target, float to, float duration);
  static Tween MoveY(Transform& target, float to, float duration);
  static Tween MoveZ(Transform& target, float to, float duration);
  static Tween LocalMove(Transform& target, const Vector3& to, float duration);
  static Tween LocalMoveX(Transform& target, float to, float duration);
  static Tween LocalMoveY(Transform& target, float to, float duration);
  static Tween LocalMoveZ(Transform& target, float to, float duration);
  // To Euler angles (degrees) in the given mode. Relative: FastBeyond360 adds the angles to the
  // start's Euler angles; Fast (and a quaternion end) turns by the rotation on top of the start.
  static Tween Rotate(Transform& target, const Vector3& toEuler, float duration, RotateMode mode = RotateMode::Fast);
  static Tween Rotate(Transform& target, const Quaternion& to, float duration);
  static Tween LocalRotate(Transform& target, const Vector3& toEuler, float duration,
                           RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Transform& target, const Quaternion& to, float duration);
  static Tween Scale(Transform& target, const Vector3& to, float duration);  // local scale
  static Tween Scale(Transform& target, float to, float duration);
  static Tween ScaleX(Transform& target, float to, float duration);
  static Tween ScaleY(Transform& target, float to, float duration);
  static Tween ScaleZ(Transform& target, float to, float duration);

  // Shakes of the local position, local rotation (strength in degrees) and local scale: about
  // `vibrato` swings a second, each at most `strength` along each axis (negative strengths count by
  // their size), each direction turned from the reverse of the last by up to `randomness` degrees,
  // dying out towards the end when `fadeOut`; the value ends where it began. `snapping` rounds the
  // shaken value to whole units.
  static Tween ShakePosition(Transform& target, float duration, const Vector3& strength, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);
  static Tween ShakePosition(Transform& target, float duration, float strength = 1, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);
  static Tween ShakeRotation(Transform& target, float duration, const Vector3& strength, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakeRotation(Transform& target, float duration, float strength = 90, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakeScale(Transform& target, float duration, const Vector3& strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
  static Tween ShakeScale(Transform& target, float duration, float strength = 1, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);

  // Walks the world position from where it is through `waypoints` (see TweenPath for the Bézier
  // layout), at constant speed. Face along it with SetLookAt.
  static Tween Path(Transform& target, std::vector<Vector3> waypoints, float duration,
                    PathType type = PathType::Linear, bool closed = false, int resolution = 10);

  // ---- rigid bodies: through MovePosition and MoveRotation, so a kinematic body sweeps and pushes
  // what is in its way; use SetUpdate(UpdateType::Fixed) to move once per physics step ----
  static Tween Move(Rigidbody& target, const Vector3& to, float duration);
  static Tween MoveY(Rigidbody& target, float to, float duration);
  static Tween Rotate(Rigidbody& target, const Vector3& toEuler, float duration, RotateMode mode = RotateMode::Fast);
  static Tween Rotate(Rigidbody& target, const Quaternion& to, float duration);

  // ---- any value through a getter and a setter (blend-shape weights, colours, field of view) ----
  // T is float, int (interpolated, then rounded), Vector2, Vector3, Vector4 or Color.
  template <class T>
  static Tween To(TweenContext context, std::function<T()> getter, std::function<void(T)> setter, T to,
                  float duration);
  // Quaternions turn the shortest way.
  static Tween To(TweenContext context, std::function<Quaternion()> getter,
                  std::function<void(Quaternion)> setter, Quaternion to, float duration);
  // A value with no owner: from `from` to `to`, handed to `onValue` at every update.
  template <class T>
  static Tween Virtual(TweenContext context, T from, T to, float duration, std::function<void(T)> onValue);

  // ---- by target ----
  // Every tween and sequence whose target is `target`, or a component of it when it is a game
  // object. Returns how many were affected.
  static int KillTweensOf(const Object& target, bool complete = false);
  static int CompleteTweensOf(const Object& target);
  static int PauseTweensOf(const Object& target);
  static int PlayTweensOf(const Object& target);
  static bool IsTweening(const Object& target);
};

// A timeline of tweens, intervals and callbacks, played as one tween. Nested tweens read their
// start values when the timeline first reaches them. Items can be added only before it starts.
// Incremental loops play as Restart in a sequence.
class Sequence : public TweenOptions<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(TweenId id) : TweenOptions(id) {}

  static Sequence Create(TweenContext context);

  // At the end of the timeline.
  Sequence Append(const TweenHandle& tween) const;
  // At the start time of the item added last.
  Sequence Join(const TweenHandle& tween) const;
  // At `time` seconds from the start.
  Sequence Insert(float time, const TweenHandle& tween) const;
  Sequence AppendInterval(float seconds) const;
  // Shifts everything already there later by `seconds`.
  Sequence PrependInterval(float seconds) const;
  Sequence AppendCallback(TweenCallback callback) const;
  Sequence InsertCallback(float time, TweenCallback callback) const;
};


template <class T>
Tween Tween::To(TweenContext context, std::function<T()> getter, std::function<void(T)> setter, T to,
                float duration) {
  if (!context.manager) return {};
  using V = detail::TweenValueTraits<T>;
  return Tween(context.manager->CreateValue(
      nullptr, V::kComponents, V::kInteger, [g = std::move(getter)] { return V::ToLanes(g()); },
      [s = std::move(setter)](const Vector4& v) { s(V::FromLanes(v)); }, V::ToLanes(to), duration));
}

template <class T>
Tween Tween::Virtual(TweenContext context, T from, T to, float duration, std::function<void(T)> onValue) {
  if (!context.manager) return {};
  using V = detail::TweenValueTraits<T>;
  return Tween(context.manager->CreateValue(
      nullptr, V::kComponents, V::kInteger, [from] { return V::ToLanes(from); },
      [s = std::move(onValue)](const Vector4& v) { s(V::FromLanes(v)); }, V::ToLanes(to), duration));
}

}  // namespace engine
