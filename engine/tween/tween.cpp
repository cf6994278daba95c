/*
 * The thin public side of the tween system: the state lives in TweenManager, and handles carry
 * only an id. Handle and sequence calls look the manager up from that id and forward to it, doing
 * nothing or returning a neutral value when it is not found. The transform factories find the
 * manager through the component's scene, wrap the property in getter and setter closures and let
 * the manager create the tween. Calls by target go from an object to its scene's manager and
 * return how many tweens they touched, or whether there are any.
 */
#include "engine/tween/tween.h"

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

// The manager may be null here, which is why Tween::To and Sequence::Create test it before use.
TweenContext::TweenContext(Scene& scene) : manager(TweenManager::Of(scene)) {}
TweenContext::TweenContext(TweenManager& m) : manager(&m) {}

// ---- handle ----

namespace {
// Zero marks a handle that was never given a tween. The lookup is repeated on each call and no
// pointer is kept, so a handle may outlive its manager.
TweenManager* ManagerOf(TweenId id) { return id.manager ? TweenManager::FromId(id.manager) : nullptr; }
}  // namespace

// False both when the manager cannot be found and when it no longer knows the tween, so callers
// need no separate check for an empty handle.
bool TweenHandle::IsActive() const {
  TweenManager* m = ManagerOf(id_);
  return m && m->IsActive(id_);
}
bool TweenHandle::IsPlaying() const {
  TweenManager* m = ManagerOf(id_);
  return m && m->IsPlaying(id_);
}
bool TweenHandle::IsNested() const {
  TweenManager* m = ManagerOf(id_);
  return m && m->IsNested(id_);
}
// 0 without a manager, which cannot be told from a tween that has just begun; IsActive tells them
// apart.
float TweenHandle::Elapsed(bool includeLoops) const {
  TweenManager* m = ManagerOf(id_);
  return m ? m->Elapsed(id_, includeLoops) : 0.0f;
}
float TweenHandle::Duration(bool includeLoops) const {
  TweenManager* m = ManagerOf(id_);
  return m ? m->Duration(id_, includeLoops) : 0.0f;
}
int TweenHandle::CompletedLoops() const {
  TweenManager* m = ManagerOf(id_);
  return m ? m->CompletedLoops(id_) : 0;
}
// Const, like the other commands here, because the change happens in the manager and the handle's
// id stays as it is.
void TweenHandle::Kill(bool complete) const {
  if (TweenManager* m = ManagerOf(id_)) m->Kill(id_, complete);
}
void TweenHandle::Complete() const {
  if (TweenManager* m = ManagerOf(id_)) m->Complete(id_);
}
void TweenHandle::Pause() const {
  if (TweenManager* m = ManagerOf(id_)) m->Pause(id_);
}
void TweenHandle::Play() const {
  if (TweenManager* m = ManagerOf(id_)) m->Play(id_);
}
// The setters from here on share one pattern: look up, forward, and drop the setting silently when
// there is no manager.
void TweenHandle::SetEaseImpl(Ease ease, float overshootOrAmplitude, float period) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetEase(id_, ease, overshootOrAmplitude, period);
}
void TweenHandle::SetEaseCurveImpl(const AnimationCurve& curve) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetEase(id_, curve);
}
void TweenHandle::SetLoopsImpl(int loops, LoopType type) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetLoops(id_, loops, type);
}
void TweenHandle::SetDelayImpl(float seconds) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetDelay(id_, seconds);
}
void TweenHandle::SetRelativeImpl(bool relative) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetRelative(id_, relative);
}
void TweenHandle::SetUpdateImpl(UpdateType type, bool independentOfTimeScale) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetUpdate(id_, type, independentOfTimeScale);
}
void TweenHandle::SetIgnoreTimeScaleImpl(bool independentOfTimeScale) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetIgnoreTimeScale(id_, independentOfTimeScale);
}
void TweenHandle::SetTargetImpl(const Object* target) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetTarget(id_, target);
}
void TweenHandle::SetLookAtImpl(float lookAhead, const Vector3& forwardAxis, const Vector3& up) const {
  if (TweenManager* m = ManagerOf(id_)) m->SetLookAt(id_, lookAhead, forwardAxis, up);
}
void TweenHandle::SetCallbackImpl(CallbackKind kind, TweenCallback callback) const {
  // The cast goes by number, so CallbackKind and TweenManager::Callback must list their values in
  // the same order; a kind added to one alone would attach callbacks to the wrong event.
  if (TweenManager* m = ManagerOf(id_))
    m->SetCallback(id_, static_cast<TweenManager::Callback>(static_cast<int>(kind)), std::move(callback));
}

// ---- transform factories ----

namespace {

// Found through the component's scene, so a tween belongs to the scene its transform is in when it
// is created.
TweenManager* ManagerFor(const Component& c) { return TweenManager::Of(c.scene(), "Tween"); }

using Lanes = TweenManager::LaneGetter;

// A setter of one lane of a Vector3 property, the other lanes read live.
template <class Get, class Set>
Tween AxisTween(Transform& t, int axis, float to, float duration, Get get, Set set) {
  // axis is 0, 1 or 2 for x, y, z. The animated number travels in lane 0 whichever axis it drives.
  TweenManager* m = ManagerFor(t);
  if (!m) return {};
  // The closures run long after this function returns, so they capture the Ref by value.
  Ref<Transform> ref(t);
  return Tween(m->CreateValue(
      &t, 1, false, [ref, axis, get] { return Vector4(get(*ref.get())[axis], 0, 0, 0); },
      [ref, axis, get, set](const Vector4& v) {
        Transform& tr = *ref.get();
        // Reading the whole vector on each write lets tweens on different axes run together. With
        // the value at (1, 2, 3), axis 1 and v.x = 5, the result is (1, 5, 3).
        Vector3 value = get(tr);
        value[axis] = v.x;
        set(tr, value);
      },
      Vector4(to, 0, 0, 0), duration));
}

template <class Get, class Set>
Tween VectorTween(Transform& t, const Vector3& to, float duration, Get get, Set set) {
  // Unlike AxisTween this writes all three components, so an axis tween of the same property
  // running alongside it gets overwritten or overwrites it, depending on which runs last.
  TweenManager* m = ManagerFor(t);
  if (!m) return {};
  Ref<Transform> ref(t);
  return Tween(m->CreateValue(
      &t, 3, false, [ref, get] { return Vector4(get(*ref.get()), 0); },
      [ref, set](const Vector4& v) { set(*ref.get(), Vector3(v)); }, Vector4(to, 0), duration));
}

// Getter and setter pairs for the templates above. They capture nothing, so copying them into
// closures costs nothing and leaves nothing dangling. A getter must be paired with the setter of
// the same space, or the tween would read world values and write them as local ones.
constexpr auto kPos = [](const Transform& t) { return t.position(); };
constexpr auto kSetPos = [](Transform& t, const Vector3& v) { t.setPosition(v); };
constexpr auto kLocalPos = [](const Transform& t) { return t.localPosition(); };
constexpr auto kSetLocalPos = [](Transform& t, const Vector3& v) { t.setLocalPosition(v); };
constexpr auto kScale = [](const Transform& t) { return t.localScale(); };
constexpr auto kSetScale = [](Transform& t, const Vector3& v) { t.setLocalScale(v); };

// local picks the space when the closure is made, not on each read. Pass the same flag to
// RotationSetterOf.
TweenManager::RotationGetter RotationGetterOf(Ref<Transform> ref, bool local) {
  if (local) return [ref] { return ref.get()->localRotation(); };
  return [ref] { return ref.get()->rotation(); };
}
TweenManager::RotationSetter RotationSetterOf(Ref<Transform> ref, bool local) {
  if (local) return [ref](const Quaternion& q) { ref.get()->setLocalRotation(q); };
  return [ref](const Quaternion& q) { ref.get()->setRotation(q); };
}

// Keeps the Euler angles and mode as given, since turning them into a quaternion here would lose
// full turns: 370 degrees and 10 are the same orientation.
Tween EulerTween(Transform& t, const Vector3& toEuler, float duration, RotateMode mode, bool local) {
  TweenManager* m = ManagerFor(t);
  if (!m) return {};
  Ref<Transform> ref(t);
  return Tween(m->CreateEulerRotation(&t, RotationGetterOf(ref, local), RotationSetterOf(ref, local), toEuler, mode,
                                      duration));
}

// For a target that is already an orientation; it names no number of turns, so no mode is taken.
Tween QuaternionTween(Transform& t, const Quaternion& to, float duration, bool local) {
  TweenManager* m = ManagerFor(t);
  if (!m) return {};
  Ref<Transform> ref(t);
  return Tween(m->CreateRotation(&t, RotationGetterOf(ref, local), RotationSetterOf(ref, local), to, duration));
}

template <class Get, class Set>
Tween VectorShake(Transform& t, float duration, const Vector3& strength, int vibrato, float randomness,
                  bool snapping, bool fadeOut, Get get, Set set) {
  TweenManager* m = ManagerFor(t);
  if (!m) return {};
  Ref<Transform> ref(t);
  // The two null arguments are the rotation getter and setter, which a Vector shake leaves out;
  // ShakeRotation fills those and leaves out the vector pair.
  return Tween(m->CreateShake(
      &t, TweenManager::ShakeKind::Vector, [ref, get] { return Vector4(get(*ref.get()), 0); },
      [ref, set](const Vector4& v) { set(*ref.get(), Vector3(v)); }, nullptr, nullptr, duration, strength, vibrato,
      randomness, snapping, fadeOut));
}

}  // namespace

// Move and its axis forms work in world space, the Local forms relative to the parent; they differ
// only in the accessor pair handed to the template.
Tween Tween::Move(Transform& t, const Vector3& to, float d) { return VectorTween(t, to, d, kPos, kSetPos); }
// Under a rotated parent, changing world x alone can change several local components, so this is
// not interchangeable with LocalMoveX.
Tween Tween::MoveX(Transform& t, float to, float d) { return AxisTween(t, 0, to, d, kPos, kSetPos); }
Tween Tween::MoveY(Transform& t, float to, float d) { return AxisTween(t, 1, to, d, kPos, kSetPos); }
Tween Tween::MoveZ(Transform& t, float to, float d) { return AxisTween(t, 2, to, d, kPos, kSetPos); }
Tween Tween::LocalMove(Transform& t, const Vector3& to, float d) {
  return VectorTween(t, to, d, kLocalPos, kSetLocalPos);
}
Tween Tween::LocalMoveX(Transform& t, float to, float d) { return AxisTween(t, 0, to, d, kLocalPos, kSetLocalPos); }
Tween Tween::LocalMoveY(Transform& t, float to, float d) { return AxisTween(t, 1, to, d, kLocalPos, kSetLocalPos); }
Tween Tween::LocalMoveZ(Transform& t, float to, float d) { return AxisTween(t, 2, to, d, kLocalPos, kSetLocalPos); }
Tween Tween::Rotate(Transform& t, const Vector3& toEuler, float d, RotateMode mode) {
  return EulerTween(t, toEuler, d, mode, false);
}
Tween Tween::Rotate(Transform& t, const Quaternion& to, float d) { return QuaternionTween(t, to, d, false); }
Tween Tween::LocalRotate(Transform& t, const Vector3& toEuler, float d, RotateMode mode) {
  return EulerTween(t, toEuler, d, mode, true);
}
Tween Tween::LocalRotate(Transform& t, const Quaternion& to, float d) { return QuaternionTween(t, to, d, true); }
Tween Tween::Scale(Transform& t, const Vector3& to, float d) { return VectorTween(t, to, d, kScale, kSetScale); }
// One number for all axes: 2 becomes (2, 2, 2), which also evens out a scale that was not uniform.
Tween Tween::Scale(Transform& t, float to, float d) { return VectorTween(t, Vector3(to), d, kScale, kSetScale); }
Tween Tween::ScaleX(Transform& t, float to, float d) { return AxisTween(t, 0, to, d, kScale, kSetScale); }
Tween Tween::ScaleY(Transform& t, float to, float d) { return AxisTween(t, 1, to, d, kScale, kSetScale); }
Tween Tween::ScaleZ(Transform& t, float to, float d) { return AxisTween(t, 2, to, d, kScale, kSetScale); }

// Shakes the local position, so a moving parent still carries the object along while it shakes.
Tween Tween::ShakePosition(Transform& t, float duration, const Vector3& strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  return VectorShake(t, duration, strength, vibrato, randomness, snapping, fadeOut, kLocalPos, kSetLocalPos);
}
// Spreads one strength over the three axes: 0.5 becomes (0.5, 0.5, 0.5).
Tween Tween::ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  return ShakePosition(t, duration, Vector3(strength), vibrato, randomness, snapping, fadeOut);
}
Tween Tween::ShakeScale(Transform& t, float duration, const Vector3& strength, int vibrato, float randomness,
                        bool fadeOut) {
  // The fixed false is snapping, which the scale shakes do not offer.
  return VectorShake(t, duration, strength, vibrato, randomness, false, fadeOut, kScale, kSetScale);
}
Tween Tween::ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeScale(t, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
// Works on the local rotation through the quaternion accessors, so it cannot share VectorShake.
// Snapping is fixed to false here as well.
Tween Tween::ShakeRotation(Transform& t, float duration, const Vector3& strength, int vibrato, float randomness,
                           bool fadeOut) {
  TweenManager* m = ManagerFor(t);
  if (!m) return {};
  Ref<Transform> ref(t);
  return Tween(m->CreateShake(&t, TweenManager::ShakeKind::Rotation, nullptr, nullptr, RotationGetterOf(ref, true),
                              RotationSetterOf(ref, true), duration, strength, vibrato, randomness, false, fadeOut));
}
Tween Tween::ShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness,
                           bool fadeOut) {
  return ShakeRotation(t, duration, Vector3(strength), vibrato, randomness, fadeOut);
}

// Waypoints are world positions, so both setters use world space. A rotation setter goes along
// with the position pair, so the manager can turn the transform as well as move it; no rotation
// getter is given.
Tween Tween::Path(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type, bool closed,
                  int resolution) {
  TweenManager* m = ManagerFor(t);
  if (!m) return {};
  Ref<Transform> ref(t);
  return Tween(m->CreatePath(
      &t, [ref] { return Vector4(ref.get()->position(), 0); },
      [ref](const Vector4& v) { ref.get()->setPosition(Vector3(v)); }, RotationSetterOf(ref, false),
      std::move(waypoints), duration, type, closed, resolution));
}

// Animates any rotation the caller can read and write. Whatever the two functions capture must
// live as long as the tween.
Tween Tween::To(TweenContext context, std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                Quaternion to, float duration) {
  if (!context.manager) return {};
  // nullptr stands where the other factories pass their transform: there is no object behind this
  // tween. The lambda owns the setter and passes it a copy of each rotation.
  return Tween(context.manager->CreateRotation(
      nullptr, std::move(getter), [s = std::move(setter)](const Quaternion& q) { s(q); }, to, duration));
}

// ---- by target ----

namespace {
// Only components and game objects lead to a scene. Any other Object yields null, so the calls
// below return 0 or false for it.
TweenManager* ManagerOfTarget(const Object& target) {
  if (auto* c = dynamic_cast<const Component*>(&target)) return c->scene().GetSystem<TweenManager>();
  if (auto* g = dynamic_cast<const GameObject*>(&target)) return g->scene().GetSystem<TweenManager>();
  return nullptr;
}
}  // namespace

// Returns the manager's count, or 0 when the target has no manager.
int Tween::KillTweensOf(const Object& target, bool complete) {
  TweenManager* m = ManagerOfTarget(target);
  return m ? m->Kill(target, complete) : 0;
}
int Tween::CompleteTweensOf(const Object& target) {
  TweenManager* m = ManagerOfTarget(target);
  return m ? m->Complete(target) : 0;
}
int Tween::PauseTweensOf(const Object& target) {
  TweenManager* m = ManagerOfTarget(target);
  return m ? m->Pause(target) : 0;
}
int Tween::PlayTweensOf(const Object& target) {
  TweenManager* m = ManagerOfTarget(target);
  return m ? m->Play(target) : 0;
}
// Asks about the target as a whole; to follow one particular tween, keep its handle and use
// IsActive.
bool Tween::IsTweening(const Object& target) {
  TweenManager* m = ManagerOfTarget(target);
  return m && m->IsTweening(target);
}

// ---- sequences ----

Sequence Sequence::Create(TweenContext context) {
  // Without a manager the result is an empty sequence, on which the chained calls below do
  // nothing.
  if (!context.manager) return {};
  return Sequence(context.manager->CreateSequence());
}

namespace {
TweenManager* SequenceManager(TweenId id) { return id.manager ? TweenManager::FromId(id.manager) : nullptr; }
}  // namespace

// The time -1 asks for the end of the sequence; no real start time is negative. Returning *this
// lets calls be chained, and the copy refers to the same sequence through its id.
Sequence Sequence::Append(const TweenHandle& tween) const {
  if (TweenManager* m = SequenceManager(id_)) m->SequenceInsert(id_, -1, tween.id(), false);
  return *this;
}
// The last argument marks a join, so the 0 passed as time is not a request for the start of the
// sequence.
Sequence Sequence::Join(const TweenHandle& tween) const {
  if (TweenManager* m = SequenceManager(id_)) m->SequenceInsert(id_, 0, tween.id(), true);
  return *this;
}
Sequence Sequence::Insert(float time, const TweenHandle& tween) const {
  // A negative time is raised to 0, as otherwise Insert(-1, tween) would be taken for an append.
  if (TweenManager* m = SequenceManager(id_)) m->SequenceInsert(id_, std::max(0.0f, time), tween.id(), false);
  return *this;
}
// Passes the length on as given; unlike the insert times it is not clamped here.
Sequence Sequence::AppendInterval(float seconds) const {
  if (TweenManager* m = SequenceManager(id_)) m->SequenceAppendInterval(id_, seconds);
  return *this;
}
Sequence Sequence::PrependInterval(float seconds) const {
  if (TweenManager* m = SequenceManager(id_)) m->SequencePrependInterval(id_, seconds);
  return *this;
}
Sequence Sequence::AppendCallback(TweenCallback callback) const {
  // Uses the same -1 marker as Append, so the callback goes at the sequence's end.
  if (TweenManager* m = SequenceManager(id_)) m->SequenceInsertCallback(id_, -1, std::move(callback));
  return *this;
}
Sequence Sequence::InsertCallback(float time, TweenCallback callback) const {
  // Clamped for the same reason as in Insert: -1 would mean the end.
  if (TweenManager* m = SequenceManager(id_)) m->SequenceInsertCallback(id_, std::max(0.0f, time), std::move(callback));
  return *this;
}

}  // namespace engine
