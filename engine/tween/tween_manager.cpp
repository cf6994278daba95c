/*
 * Stores tweens in reusable slots and advances them once per pass of their update type. A created
 * tween waits in a pending list until the next pass files it under its type or a sequence adopts
 * it. Advance counts off the delay, Start reads the start value, and Apply turns time into an
 * eased value for the setter; a sequence's Apply places its children through GotoNested. Since
 * callbacks can kill or create tweens at almost any point, code rechecks slot and generation after
 * each one, and dead slots are recycled only when the depth counter is back at zero.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <limits>
#include <string>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/tween/path.h"

namespace engine {

namespace {

// Live managers by id; ids are never reused, so a handle of a dead manager finds nothing.
std::vector<TweenManager*>& Managers() {
  // Entry 0 is a permanent null, so the first real manager gets id 1 and id 0 resolves to no
  // manager.
  static std::vector<TweenManager*> managers{nullptr};
  return managers;
}

// Selects what Start reads and what Apply writes. Rotation interpolates between two quaternions,
// while Euler interpolates the angles themselves, which lets a turn exceed 360 degrees.
enum class Kind : std::uint8_t { Value, Rotation, Euler, Shake, ShakeRotation, Path, Sequence };

constexpr int kListCount = 4;
// The enum value doubles as the index into lists and dirty, so every UpdateType must stay below
// kListCount.
int ListOf(UpdateType type) { return static_cast<int>(type); }

// The generation is kept beside the slot index so that a child that died, and whose slot now holds
// another tween, is not mistaken for the original.
struct SequenceItem {
  std::uint32_t slot;
  std::uint32_t generation;
  float time;  // start in the sequence's own time
};
// Fires when the playhead crosses `time`, in either direction; see ApplySequence.
struct SequenceCall {
  float time;
  TweenCallback callback;
};

// Fields an update reads come first, so a running tween touches few cache lines.
struct Slot {
  // Goes up by one at each death and skips 0 when it wraps, so an id taken before the death no
  // longer matches.
  std::uint32_t generation = 1;
  // Cleared at death, while the other fields stay readable until the slot is recycled; OnKill is
  // still fired from them.
  bool alive = false;
  bool started = false;
  bool delayDone = false;
  bool paused = false;
  bool independent = false;
  bool integer = false;
  bool hasCurve = false;
  // Tells a tween that never had a target from one whose target was destroyed; in both cases the
  // reference yields null.
  bool hasTarget = false;
  Kind kind = Kind::Value;
  LoopType loopType = LoopType::Restart;
  std::int8_t list = -1;      // the update list it is in; -1 while pending or nested
  Ease ease = Ease::Unset;
  float duration = 0;
  float overshoot = 1.70158f;
  float period = 0;
  int loops = 1;
  int loop = 0;               // index of the play under way
  // A double, because a float gets too coarse for endless loops: near 100000 seconds its steps are
  // about 0.008 s, half a frame at 60 Hz.
  double playTime = 0;        // seconds played after the delay
  Ref<Object> target;
  // The value shown is from + change * progress, both fixed by Start. Overshooting eases pass
  // through this unclamped.
  Vector4 from{0}, change{0};
  TweenManager::LaneSetter set;
  TweenCallback onUpdate, onStepComplete;
  Quaternion qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
  TweenManager::RotationSetter setQ;
  // ---- read when starting, ending or by less common kinds ----
  bool relative = false;
  bool snapping = false;
  bool fadeOut = true;
  bool lookAt = false;
  // Latches arrival at the end so that a child's OnComplete fires once per arrival; moving back
  // before the end rearms it.
  bool childAtEnd = false;
  UpdateType update = UpdateType::Normal;
  std::int8_t components = 0;
  std::int32_t parent = -1;   // the sequence it is nested in
  float delay = 0;
  float delayElapsed = 0;
  ObjectHandle targetOwner;   // the target's game object, for kills by game object
  Vector4 endValue{0};        // as given
  Quaternion qEnd{1, 0, 0, 0};
  TweenManager::LaneGetter get;
  TweenManager::RotationGetter getQ;
  TweenCallback onStart, onComplete, onKill;
  AnimationCurve curve;
  // shake
  Vector3 strength{0};
  int vibrato = 10;
  float randomness = 90;
  // Offsets from the start value at evenly spaced progress, n + 1 of them. The first and last are
  // zero, which is what brings a shake back to where it began.
  std::vector<Vector3> keys;
  // path
  std::vector<Vector3> waypoints;
  TweenPath path;
  PathType pathType = PathType::Linear;
  bool closed = false;
  int resolution = 10;
  float lookAhead = 0.01f;
  Vector3 forwardAxis = kVectorForward;
  Vector3 upAxis = kVectorUp;
  // sequence
  std::vector<SequenceItem> items;
  std::vector<SequenceCall> calls;
  // Start time of the last tween added, which Join reuses. Intervals and callbacks do not become
  // the last item.
  float lastInsert = 0;
  // Timeline position at the previous apply. It begins at -1, below any valid time, so a callback
  // at time 0 counts as crossed on the first apply.
  float seqPrev = -1;
  int seqLoop = 0;
  // nested
  float childLast = -1;
};

// Slots in fixed chunks: indexing is a shift and a mask, and growing never moves a slot, so a
// reference held across a callback that creates tweens stays valid.
class SlotStore {
 public:
  static constexpr std::uint32_t kShift = 8;
  static constexpr std::uint32_t kChunk = 1u << kShift;
  // Index 300 is chunk 1 (300 >> 8), entry 44 (300 & 255).
  Slot& operator[](std::uint32_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const Slot& operator[](std::uint32_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  std::uint32_t size() const { return size_; }
  // Adds a chunk when size_ reaches a multiple of 256. Only the vector of chunk pointers may
  // reallocate; the slots stay where they are.
  Slot& emplace_back() {
    if ((size_ >> kShift) >= chunks_.size()) chunks_.push_back(std::make_unique<Slot[]>(kChunk));
    return (*this)[size_++];
  }

 private:
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::uint32_t size_ = 0;
};

// Eased progress for `t` seconds into a play. A curve takes precedence over the ease and expects
// normalised time, hence the division; with zero duration it is read at its end instead. The
// result may lie outside 0 to 1.
float Ease01(const Slot& s, float t) {
  if (s.hasCurve) return s.duration > 0 ? s.curve.Evaluate(t / s.duration) : s.curve.Evaluate(1.0f);
  return EvaluateEase(s.ease, t, s.duration, s.overshoot, s.period);
}

// Rotation by `times` repetitions of the turn from a to b.
Quaternion RepeatTurn(const Quaternion& a, const Quaternion& b, int times) {
  if (times == 0) return kQuaternionIdentity;
  float degrees = 0;
  Vector3 axis;
  Quat::ToAngleAxis(b * Quat::Inverse(a), degrees, axis);
  return Quat::AngleAxis(degrees * static_cast<float>(times), axis);
}

}  // namespace

// Holds the slots and the index lists that refer to them. An index goes from pending to one of
// lists (or to a sequence's items), to graveyard at death, and back to freeSlots once no list can
// still mention it.
struct TweenManager::Impl {
  Scene& scene;
  Random random;
  SlotStore slots;  // slot 0 is never used, so a zero id means none
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> lists[kListCount];
  // Marks lists that may hold dead or moved entries. Erasing is left to CollectGraveyard, because
  // a pass may be walking the list at that moment.
  bool dirty[kListCount] = {};
  std::vector<std::uint32_t> pending;
  std::vector<std::uint32_t> graveyard;
  // Reused buffer that spares an allocation per pass or target search. Its contents do not survive
  // a call that uses it, so nothing may rely on them across a callback.
  std::vector<std::uint32_t> scratch;
  // Number of passes and callbacks currently on the stack. Slots are recycled and lists compacted
  // only at 0.
  int depth = 0;
  std::uint32_t managerId = 0;

  Impl(Scene& s, std::uint32_t seed) : scene(s), random(seed) { slots.emplace_back(); }

  // Resolves a handle, or gives null when the manager, index or generation does not match or the
  // tween is dead. The public operations on a single tween go through here, which is why stale
  // handles do nothing.
  Slot* Get(TweenId id) {
    if (id.manager != managerId || id.index == 0 || id.index >= slots.size()) return nullptr;
    Slot& s = slots[id.index];
    return s.alive && s.generation == id.generation ? &s : nullptr;
  }
  const Slot* Get(TweenId id) const { return const_cast<Impl*>(this)->Get(id); }
  // Asked again after each callback: the generation catches a tween that died, even if the slot
  // were in use again.
  bool Alive(std::uint32_t i, std::uint32_t generation) const {
    const Slot& s = slots[i];
    return s.alive && s.generation == generation;
  }

  std::uint32_t Allocate() {
    std::uint32_t i;
    if (!freeSlots.empty()) {
      i = freeSlots.back();
      freeSlots.pop_back();
    } else {
      i = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    Slot& s = slots[i];
    s.alive = true;
    // New tweens are not put in an update list at once, so the fluent setters can still choose the
    // update type and a sequence can still adopt them. One created inside a callback first runs in
    // a later pass.
    pending.push_back(i);
    return i;
  }

  TweenId IdOf(std::uint32_t i) const { return {managerId, i, slots[i].generation}; }

  // Returns the slot to the free list, keeping its buffers' capacity.
  void Recycle(std::uint32_t i) {
    Slot& s = slots[i];
    // Carried over the reset below; starting again at 1 would bring old handles with that
    // generation back to life.
    const std::uint32_t generation = s.generation;
    std::vector<Vector3> keys = std::move(s.keys), waypoints = std::move(s.waypoints);
    std::vector<SequenceItem> items = std::move(s.items);
    std::vector<SequenceCall> calls = std::move(s.calls);
    keys.clear();
    waypoints.clear();
    items.clear();
    calls.clear();
    // Resetting the slot also drops the callbacks, getters and setters, and with them whatever
    // they captured.
    s = Slot{};
    s.generation = generation;
    s.keys = std::move(keys);
    s.waypoints = std::move(waypoints);
    s.items = std::move(items);
    s.calls = std::move(calls);
    freeSlots.push_back(i);
  }

  // Slots are recycled only while no callback runs (depth 0), so a callback's own function object
  // outlives its call even when it kills its tween.
  void Fire(const TweenCallback& callback, const char* what) {
    // An exception ends here and is logged, so one failing callback does not stop the pass or
    // leave depth out of balance.
    if (!callback) return;
    ++depth;
    try {
      callback();
    } catch (const std::exception& e) {
      Debug::LogException(e, std::string("tween ") + what + " callback");
    } catch (...) {
      Debug::LogException("unknown exception", std::string("tween ") + what + " callback");
    }
    --depth;
  }

  bool TargetGone(const Slot& s) const { return s.hasTarget && !s.target.get(); }

  // ---- death ----

  void Bury(std::uint32_t i) {
    Slot& s = slots[i];
    s.alive = false;
    // Handles go stale at the moment of death rather than at recycling, so IsActive is already
    // false inside OnKill.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    for (bool& d : dirty) d = true;
    graveyard.push_back(i);
  }

  // Marks the tween and its nested tweens dead; OnKill runs for each when `callbacks`.
  void KillNow(std::uint32_t i, bool callbacks) {
    // Keeps a slot from being buried twice, which would put it in the free list twice and hand it
    // to two tweens.
    if (!slots[i].alive) return;
    // Burial comes before any callback, so an OnKill that kills the same tween again finds
    // nothing. The children's OnKill callbacks run before the sequence's own.
    Bury(i);
    if (slots[i].kind == Kind::Sequence)
      for (std::size_t k = 0; k < slots[i].items.size(); ++k) {
        const SequenceItem item = slots[i].items[k];
        if (Alive(item.slot, item.generation)) KillNow(item.slot, callbacks);
      }
    if (callbacks) Fire(slots[i].onKill, "OnKill");
  }

  void CollectGraveyard() {
    if (depth != 0) return;
    for (int l = 0; l < kListCount; ++l) {
      if (!dirty[l]) continue;
      // Lists are cleaned before any slot is recycled; otherwise a leftover index would later
      // drive whichever tween takes the slot next. The second condition drops entries whose tween
      // has moved to another list or into a sequence.
      std::erase_if(lists[l], [&](std::uint32_t i) { return !slots[i].alive || slots[i].list != l; });
      dirty[l] = false;
    }
    if (graveyard.empty()) return;
    // Covers tweens created and killed before any pass could file them.
    std::erase_if(pending, [&](std::uint32_t i) { return !slots[i].alive; });
    // Recycling may not run callbacks, so the graveyard cannot grow while we walk it.
    for (std::uint32_t i : graveyard) Recycle(i);
    graveyard.clear();
  }

  void Distribute() {
    if (pending.empty()) return;
    scratch.swap(pending);
    for (std::uint32_t i : scratch) {
      Slot& s = slots[i];
      // Drops tweens that died or were nested while waiting, and an index that was queued twice
      // and is already filed.
      if (!s.alive || s.parent >= 0 || s.list >= 0) continue;
      s.list = static_cast<std::int8_t>(ListOf(s.update));
      lists[s.list].push_back(i);
    }
    scratch.clear();
  }

  // ---- starting ----

  void GenerateShake(Slot& s) {
    // About one key interval per swing: vibrato 10 over 0.5 s gives n = 5 and six keys. The
    // minimum of 2 leaves at least one key between the two zero ends, even for a very short shake
    // or vibrato 0.
    const int n = std::max(2, static_cast<int>(std::lround(static_cast<float>(s.vibrato) * s.duration)));
    s.keys.assign(static_cast<std::size_t>(n) + 1, kVectorZero);
    const Vector3 mask(std::abs(s.strength.x) > 0 ? 1.f : 0.f, std::abs(s.strength.y) > 0 ? 1.f : 0.f,
                       std::abs(s.strength.z) > 0 ? 1.f : 0.f);
    // Without strength on any axis the keys stay zero, so the shake holds its start value for its
    // duration.
    if (mask == kVectorZero) return;
    // Keeps a direction within the axes that have strength and makes it unit length again, so a
    // shake along X alone swings at full strength instead of by the X share of a random 3D
    // direction.
    auto restrict = [&](Vector3 d) {
      d = Vec3::Scale(d, mask);
      const Vector3 unit = Vec3::Normalized(d);
      if (unit != kVectorZero) return unit;
      // Every free component vanished: fall back to the strongest free axis.
      const Vector3 a(std::abs(s.strength.x), std::abs(s.strength.y), std::abs(s.strength.z));
      return a.x >= a.y && a.x >= a.z ? kVectorRight : (a.y >= a.z ? kVectorUp : kVectorForward);
    };
    const float randomness = std::clamp(s.randomness, 0.0f, 180.0f);
    Vector3 dir = restrict(random.onUnitSphere());
    for (int i = 1; i < n; ++i) {
      if (i > 1) {
        Vector3 axis = Vec3::Normalized(Vec3::Cross(dir, random.onUnitSphere()));
        // The cross product vanishes when the random vector is parallel to dir, so up is tried
        // next. If dir is itself vertical, the swing is simply reversed.
        if (axis == kVectorZero) axis = Vec3::Normalized(Vec3::Cross(dir, kVectorUp));
        // The turn is applied to -dir, so randomness 0 swings straight back and forth, and 90 lets
        // each swing deviate up to a right angle from the reverse.
        const float turn = random.Range(-randomness, randomness);
        dir = restrict(axis == kVectorZero ? -dir : Quat::Rotate(Quat::AngleAxis(turn, axis), -dir));
      }
      // Linear fade by key index: with n = 5 the swings are scaled by 0.8, 0.6, 0.4 and 0.2.
      const float fade = s.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
      s.keys[static_cast<std::size_t>(i)] = Vec3::Scale(dir, s.strength) * fade;
    }
  }

  // Reads the start value; false when the tween died (target gone, broken path, OnStart killed it).
  bool Start(std::uint32_t i) {
    const std::uint32_t generation = slots[i].generation;
    Slot& s = slots[i];
    if (TargetGone(s)) {
      KillNow(i, false);
      return false;
    }
    // Set before the getter and OnStart run, so that setters limited to the time before the start
    // are refused from here on and a re-entrant call does not start the tween twice.
    s.started = true;
    s.delayDone = true;
    switch (s.kind) {
      case Kind::Value: {
        s.from = s.get();
        const Vector4 to = s.relative ? s.from + s.endValue : s.endValue;
        s.change = to - s.from;
        break;
      }
      case Kind::Rotation:
        s.qFrom = s.getQ();
        // The offset is multiplied on the right, so a relative turn is made about the axes of the
        // start rotation.
        s.qTo = s.relative ? s.qFrom * s.qEnd : s.qEnd;
        break;
      case Kind::Euler: {
        s.qFrom = s.getQ();
        const Vector3 e = Quat::ToEuler(s.qFrom);
        const Vector3 end(s.endValue);
        s.from = Vector4(e, 0);
        s.qTo = Quat::Euler(s.relative ? e + end : end);
        // The plain difference of angles is kept, without wrapping: from 10 to 370 degrees gives a
        // change of 360, a full turn that a quaternion end could not express.
        s.change = Vector4(s.relative ? end : end - e, 0);
        break;
      }
      case Kind::Shake:
        s.from = s.get();
        GenerateShake(s);
        break;
      case Kind::ShakeRotation:
        s.qFrom = s.getQ();
        GenerateShake(s);
        break;
      case Kind::Path: {
        s.from = s.get();
        std::vector<Vector3> points;
        points.reserve(s.waypoints.size() + 1);
        // The current position becomes the first path point, so the walk begins where the object
        // stands. Relative waypoints are offsets from this point, not from each other.
        points.push_back(Vector3(s.from));
        for (const Vector3& w : s.waypoints) points.push_back(s.relative ? w + Vector3(s.from) : w);
        if (!s.path.Build(points, s.pathType, s.closed, s.resolution)) {
          Debug::LogError("Tween path needs at least one waypoint away from the start" +
                          std::string(s.pathType == PathType::CubicBezier ? " and three points per Bézier segment"
                                                                          : ""));
          KillNow(i, false);
          return false;
        }
        break;
      }
      case Kind::Sequence:
        break;
    }
    // Runs once the start value has been read, so moving the target in OnStart does not alter the
    // tween's range.
    Fire(slots[i].onStart, "OnStart");
    return Alive(i, generation);
  }

  // ---- applying ----

  void Apply(std::uint32_t i, float pos, int loop) {
    // Shows the tween `pos` seconds into play number `loop`, counted from 0. Apart from the
    // sequence's bookkeeping nothing is advanced here, so Advance, CompleteNow and GotoNested can
    // each place a tween where they need it.
    Slot& s = slots[i];
    if (s.kind == Kind::Sequence) {
      ApplySequence(i, pos, loop);
      return;
    }
    if (TargetGone(s)) return;
    // Odd yoyo plays mirror the time before easing, so the way back retraces the same curve. With
    // duration 2, pos 0.5 in play 1 is evaluated at 1.5.
    const bool forward = !(s.loopType == LoopType::Yoyo && (loop & 1));
    const float t = forward ? pos : s.duration - pos;
    const float e = Ease01(s, t);
    // Whole plays are added to the progress: from 0 with a change of 2, halfway through play 3
    // under a linear ease gives 2 * (3 + 0.5) = 7.
    const float inc = s.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    switch (s.kind) {
      case Kind::Value: {
        Vector4 v = s.from + s.change * (inc + e);
        if (s.integer) v.x = static_cast<float>(Mathf::RoundToInt(v.x));
        s.set(v);
        break;
      }
      case Kind::Rotation: {
        Quaternion q = Quat::SlerpUnclamped(s.qFrom, s.qTo, e);
        // The slerp covers one turn only, so the turns of the finished plays are multiplied in
        // front.
        if (inc != 0) q = RepeatTurn(s.qFrom, s.qTo, loop) * q;
        s.setQ(q);
        break;
      }
      case Kind::Euler:
        s.setQ(Quat::Euler(Vector3(s.from + s.change * (inc + e))));
        break;
      case Kind::Shake:
      case Kind::ShakeRotation: {
        const int n = static_cast<int>(s.keys.size()) - 1;
        // Clamped because an overshooting ease would index past the keys. With n = 5 and e = 0.5,
        // u is 2.5, halfway between keys 2 and 3. At e = 1 the min below keeps k + 1 on the last
        // key.
        const float u = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
        const int k = std::min(static_cast<int>(u), n - 1);
        const Vector3 offset = Vec3::LerpUnclamped(s.keys[k], s.keys[k + 1], u - static_cast<float>(k));
        if (s.kind == Kind::Shake) {
          Vector4 v = s.from + Vector4(offset, 0);
          if (s.snapping) v = Vector4(std::round(v.x), std::round(v.y), std::round(v.z), v.w);
          s.set(v);
        } else {
          // The offset multiplies on the right, so the object shakes about its own axes.
          s.setQ(s.qFrom * Quat::Euler(offset));
        }
        break;
      }
      case Kind::Path: {
        const Vector3 p = s.path.PointAt(e);
        s.set(Vector4(p, 0));
        if (s.lookAt && s.setQ) {
          float a = e, b = e + s.lookAhead;
          // Near the end of an open path there is nothing left ahead, so the sampled pair moves
          // back to the last lookAhead of the path and the direction stays defined up to the final
          // point.
          if (!s.closed && b > 1.0f) {
            b = 1.0f;
            a = 1.0f - s.lookAhead;
          }
          const Vector3 dir = s.path.PointAt(b) - s.path.PointAt(a);
          // Where both samples coincide there is no direction, and the previous rotation is kept.
          // Otherwise the inverse first brings forwardAxis onto the look axis, and the left factor
          // then turns that along the path.
          if (Vec3::SqrMagnitude(dir) > 1e-12f)
            s.setQ(Quat::LookRotation(dir, s.upAxis) * Quat::Inverse(Quat::LookRotation(s.forwardAxis, s.upAxis)));
        }
        break;
      }
      case Kind::Sequence:
        break;
    }
  }

  // The delay counts once, not per play: delay 0.5, duration 1 and 3 loops take 3.5 s. An endless
  // count is measured as one play.
  float FullDuration(const Slot& s) const {
    return s.delay + s.duration * static_cast<float>(std::max(1, s.loops));
  }

  // Puts a nested tween at `rel` seconds of its own timeline (delay included).
  void GotoNested(std::uint32_t i, float rel) {
    if (!slots[i].alive) return;
    const std::uint32_t generation = slots[i].generation;
    Slot& s = slots[i];
    const float full = FullDuration(s);
    if (rel < s.delay) {
      // Before its start: rewound to its start value if it ever started.
      if (s.started && s.childLast != 0) Apply(i, 0, 0);
      s.childLast = 0;
      s.childAtEnd = false;
      return;
    }
    const float t = std::min(rel, full);
    // A child that has not moved is left alone. This stops a finished move from writing its end
    // value every update over the later items that drive the same target.
    if (t == s.childLast && s.started) return;
    // Starting is put off until the playhead first reaches the child, so it reads the value left
    // by the items before it.
    if (!s.started && !Start(i)) return;
    Slot& c = slots[i];
    const int loops = std::max(1, c.loops);
    const float play = t - c.delay;
    int loop = c.duration > 0 ? static_cast<int>(std::floor(play / c.duration)) : loops - 1;
    float pos = c.duration > 0 ? play - static_cast<float>(loop) * c.duration : 0;
    // The exact end belongs to the last play: with duration 1 and 3 loops, play = 3 would floor to
    // loop 3 at pos 0, and becomes loop 2 at pos 1. Zero durations also end up here.
    if (t >= full || loop >= loops) {
      loop = loops - 1;
      pos = c.duration;
    }
    c.loop = loop;
    c.playTime = play;
    c.childLast = t;
    Apply(i, pos, loop);
    if (!Alive(i, generation)) return;
    Fire(slots[i].onUpdate, "OnUpdate");
    if (!Alive(i, generation)) return;
    const bool atEnd = t >= full;
    if (atEnd && !slots[i].childAtEnd) {
      // Unlike a top-level tween, a child stays alive at its end, because the sequence may rewind
      // it or play it backwards. It dies with the sequence.
      slots[i].childAtEnd = true;
      Fire(slots[i].onComplete, "OnComplete");
    } else if (!atEnd) {
      slots[i].childAtEnd = false;
    }
  }

  // Eases the whole timeline to one local time, places the children there, then fires the
  // callbacks crossed since the last apply. Any step may kill the sequence, hence the repeated
  // checks of its generation.
  void ApplySequence(std::uint32_t i, float pos, int loop) {
    const std::uint32_t generation = slots[i].generation;
    {
      Slot& s = slots[i];
      if (loop != s.seqLoop) {
        // A yoyo play needs no rewind, since its time simply runs back from where the last play
        // ended.
        const bool restart = s.loopType != LoopType::Yoyo;
        s.seqLoop = loop;
        if (restart) {
          // A new play from the start: everything rewinds, callbacks may fire again.
          for (std::size_t k = s.items.size(); k-- > 0;) {
            const SequenceItem item = slots[i].items[k];
            // -1 lies before any delay, so each child returns to its start value. Going from last
            // to first leaves the earliest item's start value in place when several items drive
            // the same target.
            if (Alive(item.slot, item.generation)) GotoNested(item.slot, -1);
            if (!Alive(i, generation)) return;
          }
          slots[i].seqPrev = -1;
        }
      }
    }
    Slot& s = slots[i];
    const bool forward = !(s.loopType == LoopType::Yoyo && (loop & 1));
    const float t = forward ? pos : s.duration - pos;
    const float local = Ease01(s, t) * s.duration;
    const float prev = s.seqPrev;
    // An ease that overshoots can move time backwards within a play too, so direction is judged
    // from the local times and not from the loop parity.
    const bool backward = local < prev;
    const std::size_t count = s.items.size();
    for (std::size_t n = 0; n < count; ++n) {
      // Backward steps visit the items in reverse, so the earlier of two items on one target
      // writes last, mirroring the forward order.
      const std::size_t k = backward ? count - 1 - n : n;
      const SequenceItem item = slots[i].items[k];
      if (Alive(item.slot, item.generation)) GotoNested(item.slot, local - item.time);
      if (!Alive(i, generation)) return;
    }
    for (std::size_t k = 0; k < slots[i].calls.size(); ++k) {
      const float at = slots[i].calls[k].time;
      // The range leaves out the previous position and includes the new one, so stopping exactly
      // on a callback fires it once. Stepping 0.9 to 1.0 fires one at 1.0; 1.0 to 1.1 does not.
      // Crossed callbacks run in the order they were added, not by time.
      const bool crossed = backward ? (local <= at && at < prev) : (prev < at && at <= local);
      if (!crossed) continue;
      TweenCallback callback = slots[i].calls[k].callback;  // a copy: the callback may kill the sequence
      Fire(callback, "sequence");
      if (!Alive(i, generation)) return;
    }
    slots[i].seqPrev = local;
  }

  // ---- advancing a top-level tween ----

  void Finish(std::uint32_t i, std::uint32_t generation) {
    Fire(slots[i].onComplete, "OnComplete");
    // OnComplete may already have killed the tween; the check keeps OnKill from running a second
    // time.
    if (Alive(i, generation)) KillNow(i, true);
  }

  // Moves a top-level tween on by dt seconds: delay, start, each play that ended, then the
  // position in the current one. Every callback in between can kill the tween, so its generation
  // is compared before going on.
  void Advance(std::uint32_t i, float dt) {
    const std::uint32_t generation = slots[i].generation;
    Slot& s = slots[i];
    if (!s.alive || s.paused) return;
    if (TargetGone(s)) {
      KillNow(i, false);
      return;
    }
    if (!s.delayDone) {
      s.delayElapsed += dt;
      if (s.delayElapsed < s.delay) return;
      // Time beyond the delay counts as play: with delay 0.5, 0.48 elapsed and a step of 0.05, the
      // first apply is at 0.03 s.
      dt = s.delayElapsed - s.delay;
      s.delayDone = true;
    }
    if (!s.started && !Start(i)) return;
    if (!Alive(i, generation)) return;
    Slot& r = slots[i];
    // OnStart may have paused the tween; its value is then not touched until it plays again.
    if (r.paused) return;
    const bool endless = r.loops < 0;
    const int loops = endless ? std::numeric_limits<int>::max() : std::max(1, r.loops);
    // Without a length there is nothing to divide by: the end value is applied once, each callback
    // runs once and the tween finishes. An empty sequence takes this way as well.
    if (!(r.duration > 0)) {
      const int last = endless ? r.loop : loops - 1;
      Apply(i, r.duration, last);
      if (!Alive(i, generation)) return;
      Fire(slots[i].onUpdate, "OnUpdate");
      if (!Alive(i, generation)) return;
      Fire(slots[i].onStepComplete, "OnStepComplete");
      if (Alive(i, generation)) Finish(i, generation);
      return;
    }
    r.playTime += dt;
    const double reached = std::floor(r.playTime / r.duration);
    const bool finished = !endless && reached >= static_cast<double>(loops);
    // With duration 0.5, 3 loops and 1.6 s played, reached is 3, so the tween is finished and its
    // last play is 2. The cap keeps the conversion to int in range for endless tweens.
    const int target = finished ? loops - 1 : static_cast<int>(std::min(reached, 2.0e9));
    // Plays that ended during this step: each is shown at its end before its callback.
    while (slots[i].loop < target) {
      const int l = slots[i].loop;
      Apply(i, slots[i].duration, l);
      if (!Alive(i, generation)) return;
      // Advanced before the callback, so CompletedLoops read inside OnStepComplete includes the
      // play that just ended.
      slots[i].loop = l + 1;
      Fire(slots[i].onStepComplete, "OnStepComplete");
      if (!Alive(i, generation) || slots[i].paused) return;
    }
    Slot& c = slots[i];
    if (finished) {
      // Drops the excess of the last step, so Elapsed equals Duration in the final callbacks.
      c.playTime = static_cast<double>(c.duration) * loops;
      Apply(i, c.duration, target);
      if (!Alive(i, generation)) return;
      Fire(slots[i].onUpdate, "OnUpdate");
      if (!Alive(i, generation)) return;
      Fire(slots[i].onStepComplete, "OnStepComplete");
      if (Alive(i, generation)) Finish(i, generation);
      return;
    }
    // Subtracted in double and narrowed only afterwards, which keeps the position precise after
    // many loops.
    const float pos = static_cast<float>(c.playTime - static_cast<double>(c.duration) * c.loop);
    Apply(i, std::clamp(pos, 0.0f, c.duration), c.loop);
    if (!Alive(i, generation)) return;
    Fire(slots[i].onUpdate, "OnUpdate");
  }

  // Starts the tween if needed, ignoring any delay left, since the end of a relative tween depends
  // on its start value. Plays in between are skipped: OnUpdate and OnStepComplete do not run.
  void CompleteNow(std::uint32_t i) {
    const std::uint32_t generation = slots[i].generation;
    if (!slots[i].started && !Start(i)) return;
    if (!Alive(i, generation)) return;
    Slot& s = slots[i];
    // With two yoyo plays the last is play 1, which runs backwards, so completing leaves the value
    // at its start.
    const int last = s.loops < 0 ? s.loop : std::max(1, s.loops) - 1;
    s.loop = last;
    s.playTime = static_cast<double>(s.duration) * (last + 1);
    Apply(i, s.duration, last);
    if (Alive(i, generation)) Finish(i, generation);
  }

  void Pass(int list, float scaled, float unscaled) {
    // Held above zero for the whole walk, so a Kill inside a callback leaves list entries and
    // slots in place until the pass is over.
    ++depth;
    Distribute();
    // Taken once, so entries added to this list during the walk wait for a later pass. The list is
    // indexed rather than iterated because such an addition may reallocate it.
    const std::size_t count = lists[list].size();
    for (std::size_t n = 0; n < count; ++n) {
      const std::uint32_t i = lists[list][n];
      const Slot& s = slots[i];
      if (!s.alive || s.list != list) continue;
      Advance(i, s.independent ? unscaled : scaled);
    }
    --depth;
    CollectGraveyard();
  }

  bool Matches(const Slot& s, const Object& target) const {
    // Nested tweens are left out because their sequence drives them; operations by target reach
    // them only through a sequence that has that target.
    if (!s.alive || s.parent >= 0 || !s.hasTarget) return false;
    const ObjectHandle h = target.handle();
    return s.target.handle() == h || s.targetOwner == h;
  }

  // Collects the matches before calling f, whose callbacks may create tweens or search again. The
  // list is moved to a local for that reason, and a match killed by an earlier callback is skipped
  // and not counted.
  template <class F>
  int ForTarget(const Object& target, F&& f) {
    scratch.clear();
    for (std::uint32_t i = 1; i < slots.size(); ++i)
      if (Matches(slots[i], target)) scratch.push_back(i);
    std::vector<std::uint32_t> found;
    found.swap(scratch);
    int n = 0;
    for (std::uint32_t i : found)
      if (slots[i].alive) {
        f(i);
        ++n;
      }
    found.clear();
    scratch.swap(found);
    return n;
  }

  void SetTarget(Slot& s, const Object* target) {
    s.target = Ref<Object>(const_cast<Object*>(target));
    s.hasTarget = target != nullptr;
    s.targetOwner = {};
    // Remembers the owning game object, so a search by game object also finds tweens that target
    // its components.
    if (auto* c = dynamic_cast<const Component*>(target)) s.targetOwner = c->gameObject().handle();
  }
};

// ---- manager ----

TweenManager::TweenManager(Scene& scene, std::uint32_t seed) : scene_(scene) {
  auto& managers = Managers();
  // The id is the manager's position in the table, so it must be read before the push.
  id_ = static_cast<std::uint32_t>(managers.size());
  managers.push_back(this);
  impl_ = std::make_unique<Impl>(scene, seed);
  impl_->managerId = id_;
}

// The entry is cleared, not erased: erasing would shift the ids of later managers.
TweenManager::~TweenManager() { Managers()[id_] = nullptr; }

TweenManager* TweenManager::Of(const Scene& scene, const char* user) {
  TweenManager* m = scene.GetSystem<TweenManager>();
  if (!m)
    Debug::LogError(std::string(user ? user : "Tween") +
                    ": the scene has no TweenManager; add one with scene.AddSystem<TweenManager>(scene)");
  return m;
}

TweenManager* TweenManager::FromId(std::uint32_t id) {
  auto& managers = Managers();
  return id < managers.size() ? managers[id] : nullptr;
}

void TweenManager::OnFixedUpdate() {
  Time& time = scene_.time();
  const float step = time.fixedDeltaTime();
  const float scale = time.timeScale();
  // The fixed step is in scaled time, so real time is step / scale: 0.02 at half speed is 0.04 s.
  // At scale 0 the step is used as it is, to avoid the division.
  impl_->Pass(ListOf(UpdateType::Fixed), step, scale > 0 ? step / scale : step);
}

void TweenManager::OnUpdate() {
  Time& time = scene_.time();
  impl_->Pass(ListOf(UpdateType::Normal), time.deltaTime(), time.unscaledDeltaTime());
}

void TweenManager::OnLateUpdate() {
  Time& time = scene_.time();
  impl_->Pass(ListOf(UpdateType::Late), time.deltaTime(), time.unscaledDeltaTime());
}

// Tweens of the Manual type advance only through this call, with both times supplied by the
// caller.
void TweenManager::ManualUpdate(float deltaTime, float unscaledDeltaTime) {
  impl_->Pass(ListOf(UpdateType::Manual), deltaTime, unscaledDeltaTime);
}

int TweenManager::Kill(const Object& target, bool complete) {
  const int n = impl_->ForTarget(target, [&](std::uint32_t i) {
    if (complete)
      impl_->CompleteNow(i);
    else
      impl_->KillNow(i, true);
  });
  impl_->CollectGraveyard();
  return n;
}

int TweenManager::Complete(const Object& target) { return Kill(target, true); }

int TweenManager::Pause(const Object& target) {
  return impl_->ForTarget(target, [&](std::uint32_t i) { impl_->slots[i].paused = true; });
}

int TweenManager::Play(const Object& target) {
  return impl_->ForTarget(target, [&](std::uint32_t i) { impl_->slots[i].paused = false; });
}

// Paused tweens and those still in their delay count as well; a tween whose target is already
// destroyed does not.
bool TweenManager::IsTweening(const Object& target) const {
  for (std::uint32_t i = 1; i < impl_->slots.size(); ++i)
    if (impl_->Matches(impl_->slots[i], target) && !impl_->TargetGone(impl_->slots[i])) return true;
  return false;
}

void TweenManager::KillAll(bool complete) {
  // The size is read again each round, so tweens that callbacks create in slots further on are
  // reached too. Nested ones are passed over and die with their sequence.
  for (std::uint32_t i = 1; i < impl_->slots.size(); ++i) {
    const Slot& s = impl_->slots[i];
    if (!s.alive || s.parent >= 0) continue;
    if (complete)
      impl_->CompleteNow(i);
    else
      impl_->KillNow(i, true);
  }
  impl_->CollectGraveyard();
}

// A sequence counts as one, whatever it contains; paused and waiting tweens are included.
int TweenManager::activeCount() const {
  int n = 0;
  for (std::uint32_t i = 1; i < impl_->slots.size(); ++i)
    n += impl_->slots[i].alive && impl_->slots[i].parent < 0;
  return n;
}

// Allocates slots and list space ahead of time, so that creating tweens up to `count` need not
// grow them during play. Slot 0 is not counted.
void TweenManager::Reserve(int count) {
  std::vector<std::uint32_t> added;
  while (static_cast<int>(impl_->slots.size()) - 1 < count) {
    impl_->slots.emplace_back();
    added.push_back(static_cast<std::uint32_t>(impl_->slots.size() - 1));
  }
  // Lowest index handed out first.
  impl_->freeSlots.insert(impl_->freeSlots.begin(), added.rbegin(), added.rend());
  for (auto& list : impl_->lists) list.reserve(static_cast<std::size_t>(count));
  impl_->pending.reserve(static_cast<std::size_t>(count));
  impl_->graveyard.reserve(static_cast<std::size_t>(count));
  impl_->scratch.reserve(static_cast<std::size_t>(count));
}

// ---- creation ----

namespace {
// Corrects the duration in place. Callers ignore the result and still create the tween, which with
// a duration of 0 jumps to its end once its delay is over.
bool CheckDuration(float& duration) {
  if (std::isfinite(duration) && duration >= 0) return true;
  Debug::LogError("Tween duration must be a finite number of seconds, not " + std::to_string(duration) +
                  "; using 0");
  duration = 0;
  return false;
}
}  // namespace

// Only stores what it is given; the getter is not called until Start. With a null target the tween
// is not tied to the life of any object.
TweenId TweenManager::CreateValue(const Object* target, int components, bool integer, LaneGetter get, LaneSetter set,
                                  const Vector4& to, float duration) {
  CheckDuration(duration);
  const std::uint32_t i = impl_->Allocate();
  Slot& s = impl_->slots[i];
  s.kind = Kind::Value;
  s.components = static_cast<std::int8_t>(components);
  s.integer = integer;
  s.get = std::move(get);
  s.set = std::move(set);
  s.endValue = to;
  s.duration = duration;
  impl_->SetTarget(s, target);
  return impl_->IdOf(i);
}

TweenId TweenManager::CreateRotation(const Object* target, RotationGetter get, RotationSetter set,
                                     const Quaternion& to, float duration) {
  CheckDuration(duration);
  const std::uint32_t i = impl_->Allocate();
  Slot& s = impl_->slots[i];
  s.kind = Kind::Rotation;
  s.getQ = std::move(get);
  s.setQ = std::move(set);
  s.qEnd = Quat::Normalize(to);
  s.duration = duration;
  impl_->SetTarget(s, target);
  return impl_->IdOf(i);
}

TweenId TweenManager::CreateEulerRotation(const Object* target, RotationGetter get, RotationSetter set,
                                          const Vector3& toEuler, RotateMode mode, float duration) {
  CheckDuration(duration);
  const std::uint32_t i = impl_->Allocate();
  Slot& s = impl_->slots[i];
  s.getQ = std::move(get);
  s.setQ = std::move(set);
  s.duration = duration;
  // Only FastBeyond360 keeps the angles. Other modes turn them into a quaternion here, which drops
  // whole turns: 370 degrees becomes 10.
  if (mode == RotateMode::FastBeyond360) {
    s.kind = Kind::Euler;
    s.endValue = Vector4(toEuler, 0);
  } else {
    s.kind = Kind::Rotation;
    s.qEnd = Quat::Euler(toEuler);
  }
  impl_->SetTarget(s, target);
  return impl_->IdOf(i);
}

TweenId TweenManager::CreateShake(const Object* target, ShakeKind kind, LaneGetter get, LaneSetter set,
                                  RotationGetter getRotation, RotationSetter setRotation, float duration,
                                  const Vector3& strength, int vibrato, float randomness, bool snapping,
                                  bool fadeOut) {
  CheckDuration(duration);
  const std::uint32_t i = impl_->Allocate();
  Slot& s = impl_->slots[i];
  s.kind = kind == ShakeKind::Vector ? Kind::Shake : Kind::ShakeRotation;
  s.get = std::move(get);
  s.set = std::move(set);
  s.getQ = std::move(getRotation);
  s.setQ = std::move(setRotation);
  s.duration = duration;
  // A non-finite strength becomes zero, so it cannot spread through the keys into the target's
  // transform.
  s.strength = Vec3::IsFinite(strength) ? strength : kVectorZero;
  s.vibrato = std::max(0, vibrato);
  s.randomness = std::isfinite(randomness) ? randomness : 0.0f;
  s.snapping = snapping;
  s.fadeOut = fadeOut;
  s.ease = Ease::Linear;
  impl_->SetTarget(s, target);
  return impl_->IdOf(i);
}

TweenId TweenManager::CreatePath(const Object* target, LaneGetter getPosition, LaneSetter setPosition,
                                 RotationSetter setRotation, std::vector<Vector3> waypoints, float duration,
                                 PathType type, bool closed, int resolution) {
  CheckDuration(duration);
  const std::uint32_t i = impl_->Allocate();
  Slot& s = impl_->slots[i];
  s.kind = Kind::Path;
  s.get = std::move(getPosition);
  s.set = std::move(setPosition);
  s.setQ = std::move(setRotation);
  s.waypoints = std::move(waypoints);
  s.duration = duration;
  s.pathType = type;
  s.closed = closed;
  s.resolution = std::max(1, resolution);
  impl_->SetTarget(s, target);
  return impl_->IdOf(i);
}

// Begins with zero duration, which grows as items are added, and without a target until SetTarget
// gives it one.
TweenId TweenManager::CreateSequence() {
  const std::uint32_t i = impl_->Allocate();
  Slot& s = impl_->slots[i];
  s.kind = Kind::Sequence;
  s.ease = Ease::Linear;
  return impl_->IdOf(i);
}

// ---- per-tween operations ----

namespace {
// True means the caller must stop, and a warning has been logged.
bool RefuseNested(const Slot& s, const char* what) {
  if (s.parent < 0) return false;
  Debug::LogWarning(std::string("Tween.") + what + " on a tween inside a sequence is ignored; control the sequence");
  return true;
}
}  // namespace

bool TweenManager::IsActive(TweenId id) const { return impl_->Get(id) != nullptr; }
bool TweenManager::IsPlaying(TweenId id) const {
  const Slot* s = impl_->Get(id);
  return s && !s->paused;
}
bool TweenManager::IsNested(TweenId id) const {
  const Slot* s = impl_->Get(id);
  return s && s->parent >= 0;
}
float TweenManager::Elapsed(TweenId id, bool includeLoops) const {
  const Slot* s = impl_->Get(id);
  if (!s) return 0;
  if (includeLoops) return static_cast<float>(s->playTime);
  // Time within the current play: 2.3 s played at duration 1 in play 2 gives 0.3.
  return static_cast<float>(s->playTime - static_cast<double>(s->duration) * s->loop);
}
float TweenManager::Duration(TweenId id, bool includeLoops) const {
  const Slot* s = impl_->Get(id);
  if (!s) return 0;
  if (!includeLoops) return s->duration;
  return s->loops < 0 ? -1.0f : s->duration * static_cast<float>(std::max(1, s->loops));
}
int TweenManager::CompletedLoops(TweenId id) const {
  const Slot* s = impl_->Get(id);
  return s ? s->loop : 0;
}

void TweenManager::Kill(TweenId id, bool complete) {
  const Slot* s = impl_->Get(id);
  if (!s || RefuseNested(*s, "Kill")) return;
  if (complete)
    impl_->CompleteNow(id.index);
  else
    impl_->KillNow(id.index, true);
  impl_->CollectGraveyard();
}

void TweenManager::Complete(TweenId id) {
  const Slot* s = impl_->Get(id);
  if (!s || RefuseNested(*s, "Complete")) return;
  impl_->CompleteNow(id.index);
  impl_->CollectGraveyard();
}

void TweenManager::Pause(TweenId id) {
  Slot* s = impl_->Get(id);
  if (s && !RefuseNested(*s, "Pause")) s->paused = true;
}

void TweenManager::Play(TweenId id) {
  Slot* s = impl_->Get(id);
  if (s && !RefuseNested(*s, "Play")) s->paused = false;
}

void TweenManager::SetEase(TweenId id, Ease ease, float overshootOrAmplitude, float period) {
  if (Slot* s = impl_->Get(id)) {
    s->ease = ease;
    s->overshoot = overshootOrAmplitude;
    s->period = period;
    // The last setting wins: a named ease replaces a curve set earlier. There is no check for a
    // started tween, so a change in mid-play shows from the next apply.
    s->hasCurve = false;
  }
}

void TweenManager::SetEase(TweenId id, const AnimationCurve& curve) {
  if (Slot* s = impl_->Get(id)) {
    s->curve = curve;
    s->hasCurve = true;
  }
}

void TweenManager::SetLoops(TweenId id, int loops, LoopType type) {
  Slot* s = impl_->Get(id);
  if (!s || s->started) return;
  if (s->parent >= 0 && loops < 0) {
    Debug::LogWarning("Tween.SetLoops: endless loops inside a sequence play once");
    loops = 1;
  }
  // Any negative count is stored as -1 and 0 becomes 1, so other code can test for endless with
  // loops < 0.
  s->loops = loops < 0 ? -1 : std::max(1, loops);
  s->loopType = (s->kind == Kind::Sequence && type == LoopType::Incremental) ? LoopType::Restart : type;
  // A sequence's own length follows its children's; a nested child's change moves later items.
}

void TweenManager::SetDelay(TweenId id, float seconds) {
  Slot* s = impl_->Get(id);
  if (!s || s->started) return;
  s->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void TweenManager::SetRelative(TweenId id, bool relative) {
  Slot* s = impl_->Get(id);
  if (s && !s->started) s->relative = relative;
}

void TweenManager::SetUpdate(TweenId id, UpdateType type, bool independentOfTimeScale) {
  Slot* s = impl_->Get(id);
  if (!s) return;
  s->independent = independentOfTimeScale;
  if (s->update == type) return;
  s->update = type;
  // The old entry is not erased, as a pass may be walking that list; it is swept later because
  // s->list no longer matches. A tween still pending needs nothing, since Distribute reads the
  // type when it files it.
  if (s->parent < 0 && s->list >= 0) {
    impl_->dirty[s->list] = true;
    s->list = -1;
    impl_->pending.push_back(id.index);
  }
}

void TweenManager::SetIgnoreTimeScale(TweenId id, bool independentOfTimeScale) {
  if (Slot* s = impl_->Get(id)) s->independent = independentOfTimeScale;
}

void TweenManager::SetTarget(TweenId id, const Object* target) {
  if (Slot* s = impl_->Get(id)) impl_->SetTarget(*s, target);
}

void TweenManager::SetLookAt(TweenId id, float lookAhead, const Vector3& forwardAxis, const Vector3& up) {
  Slot* s = impl_->Get(id);
  if (!s) return;
  if (s->kind != Kind::Path) {
    Debug::LogWarning("Tween.SetLookAt applies to path tweens only");
    return;
  }
  s->lookAt = true;
  // The lower bound keeps the two sampled points apart; with no distance between them there would
  // be no direction to face.
  s->lookAhead = std::isfinite(lookAhead) ? std::clamp(lookAhead, 0.0001f, 1.0f) : 0.01f;
  s->forwardAxis = Vec3::Normalized(forwardAxis) == kVectorZero ? kVectorForward : Vec3::Normalized(forwardAxis);
  s->upAxis = Vec3::Normalized(up) == kVectorZero ? kVectorUp : Vec3::Normalized(up);
}

void TweenManager::SetCallback(TweenId id, Callback kind, TweenCallback callback) {
  Slot* s = impl_->Get(id);
  if (!s) return;
  switch (kind) {
    case Callback::Start: s->onStart = std::move(callback); break;
    case Callback::Update: s->onUpdate = std::move(callback); break;
    case Callback::StepComplete: s->onStepComplete = std::move(callback); break;
    case Callback::Complete: s->onComplete = std::move(callback); break;
    case Callback::Kill: s->onKill = std::move(callback); break;
  }
}

// ---- sequences ----

namespace {
// The end of a sequence's timeline: its children's ends and its intervals.
float Extend(float current, float end) { return std::max(current, end); }
}  // namespace

// Adopts a tween that has not started. `join` overrides `time`, and a negative time means the
// current end of the timeline.
bool TweenManager::SequenceInsert(TweenId sequence, float time, TweenId tween, bool join) {
  Slot* seq = impl_->Get(sequence);
  Slot* child = impl_->Get(tween);
  if (!seq || seq->kind != Kind::Sequence) {
    Debug::LogError("Sequence: not a live sequence");
    return false;
  }
  if (seq->started) {
    Debug::LogError("Sequence: items cannot be added once it has started");
    return false;
  }
  if (!child) {
    Debug::LogError("Sequence: the tween to add is not alive");
    return false;
  }
  if (child == seq || child->parent >= 0 || child->started) {
    Debug::LogError("Sequence: a tween can be added once, before it starts, and not to itself");
    return false;
  }
  if (child->loops < 0) {
    Debug::LogWarning("Sequence: endless loops inside a sequence play once");
    child->loops = 1;
  }
  if (join) time = seq->lastInsert;
  if (time < 0) time = seq->duration;  // append
  time = std::isfinite(time) ? std::max(0.0f, time) : 0.0f;
  child->parent = static_cast<std::int32_t>(sequence.index);
  // Takes the child out of its update list, so that only the sequence drives it. If it is still
  // pending, Distribute drops it because parent is now set.
  if (child->list >= 0) {
    impl_->dirty[child->list] = true;
    child->list = -1;
  }
  seq->items.push_back({tween.index, tween.generation, time});
  seq->lastInsert = time;
  // A child at 2 s with delay 0.5 and duration 1 ends at 3.5 s, and the timeline grows only if it
  // was shorter.
  seq->duration = Extend(seq->duration, time + impl_->FullDuration(*child));
  return true;
}

bool TweenManager::SequenceAppendInterval(TweenId sequence, float seconds) {
  Slot* seq = impl_->Get(sequence);
  if (!seq || seq->kind != Kind::Sequence || seq->started) return false;
  // An interval stores no item; it moves the end of the timeline, where the next append goes. A
  // non-positive or non-finite length changes nothing and still returns true.
  if (std::isfinite(seconds) && seconds > 0) seq->duration += seconds;
  return true;
}

bool TweenManager::SequencePrependInterval(TweenId sequence, float seconds) {
  Slot* seq = impl_->Get(sequence);
  if (!seq || seq->kind != Kind::Sequence || seq->started) return false;
  if (!(std::isfinite(seconds) && seconds > 0)) return true;
  for (SequenceItem& item : seq->items) item.time += seconds;
  for (SequenceCall& call : seq->calls) call.time += seconds;
  // Shifted along with the items, so a later Join still lines up with the item added last.
  seq->lastInsert += seconds;
  seq->duration += seconds;
  return true;
}

bool TweenManager::SequenceInsertCallback(TweenId sequence, float time, TweenCallback callback) {
  Slot* seq = impl_->Get(sequence);
  if (!seq || seq->kind != Kind::Sequence || seq->started) return false;
  // A negative time places the callback at the current end. lastInsert stays as it is, so a Join
  // after a callback still refers to the last tween.
  if (time < 0) time = seq->duration;
  time = std::isfinite(time) ? time : 0.0f;
  seq->calls.push_back({time, std::move(callback)});
  seq->duration = Extend(seq->duration, time);
  return true;
}

}  // namespace engine
