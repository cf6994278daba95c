// TweenManager: the scene system that owns and advances every tween of a scene.
//
// Add one to the scene (scene.AddSystem<TweenManager>(scene)); the factories of tween.h find it
// through the scene. Normal tweens advance in OnUpdate, Late ones in OnLateUpdate, Fixed ones in
// OnFixedUpdate (once per fixed step) and Manual ones only in ManualUpdate. Tweens created during
// a pass first advance in the next pass of their kind.
//
// Tweens live in slots that are reused; a slot's generation changes when its tween dies, so old
// handles read as dead. Running tweens allocate nothing per frame: slots, lists and shake and
// path buffers keep their capacity when reused.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/object.h"
#include "engine/core/scene_system.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"
#include "engine/tween/tween_types.h"

namespace engine {

class Scene;

class TweenManager final : public SceneSystem {
 public:
  // `seed` feeds the manager's own random generator (shakes), so shakes never draw from the
  // scene's generator and a run replays exactly.
  explicit TweenManager(Scene& scene, std::uint32_t seed = 0x7e3779b9u);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The scene's manager, or null (with a logged error naming `user`) when the app added none.
  static TweenManager* Of(const Scene& scene, const char* user = nullptr);
  // The live manager with this id (TweenId::manager), or null.
  static TweenManager* FromId(std::uint32_t id);
  std::uint32_t id() const { return id_; }
  Scene& scene() const { return scene_; }

  void OnFixedUpdate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  // Advances the Manual tweens by these seconds (the second for those independent of time scale).
  void ManualUpdate(float deltaTime, float unscaledDeltaTime);
  void ManualUpdate(float deltaTime) { ManualUpdate(deltaTime, deltaTime); }

  // By target: see Tween::KillTweensOf.
  int Kill(const Object& target, bool complete = false);
  int Complete(const Object& target);
  int Pause(const Object& target);
  int Play(const Object& target);
  bool IsTweening(const Object& target) const;
  void KillAll(bool complete = false);

  // Top-level tweens and sequences alive (nested ones not counted).
  int activeCount() const;
  // Slots made in advance, so the first `count` tweens allocate no slot.
  void Reserve(int count);

  // ---- used by the factories in tween.h ----
  using LaneGetter = std::function<Vector4()>;
  using LaneSetter = std::function<void(const Vector4&)>;
  using RotationGetter = std::function<Quaternion()>;
  using RotationSetter = std::function<void(const Quaternion&)>;
  enum class ShakeKind { Vector, Rotation };

  // `components` lanes of `to` are used; `integer` rounds lane x (halves to even).
  TweenId CreateValue(const Object* target, int components, bool integer, LaneGetter get, LaneSetter set,
                      const Vector4& to, float duration);
  TweenId CreateRotation(const Object* target, RotationGetter get, RotationSetter set, const Quaternion& to,
                         float duration);
  TweenId CreateEulerRotation(const Object* target, RotationGetter get, RotationSetter set, const Vector3& toEuler,
                              RotateMode mode, float duration);
  // Vector shakes offset the lane value; rotation shakes turn by Euler offsets in degrees.
  TweenId CreateShake(const Object* target, ShakeKind kind, LaneGetter get, LaneSetter set, RotationGetter getRotation,
                      RotationSetter setRotation, float duration, const Vector3& strength, int vibrato,
                      float randomness, bool snapping, bool fadeOut);
  TweenId CreatePath(const Object* target, LaneGetter getPosition, LaneSetter setPosition,
                     RotationSetter setRotation, std::vector<Vector3> waypoints, float duration, PathType type,
                     bool closed, int resolution);
  TweenId CreateSequence();

  // ---- per-tween operations behind the handles (dead ids are ignored) ----
  bool IsActive(TweenId id) const;
  bool IsPlaying(TweenId id) const;
  bool IsNested(TweenId id) const;
  float Elapsed(TweenId id, bool includeLoops) const;
  float Duration(TweenId id, bool includeLoops) const;
  int CompletedLoops(TweenId id) const;
  void Kill(TweenId id, bool complete);
  void Complete(TweenId id);
  void Pause(TweenId id);
  void Play(TweenId id);

  enum class Callback { Start, Update, StepComplete, Complete, Kill };
  void SetEase(TweenId id, Ease ease, float overshootOrAmplitude, float period);
  void SetEase(TweenId id, const AnimationCurve& curve);
  void SetLoops(TweenId id, int loops, LoopType type);
  void SetDelay(TweenId id, float seconds);
  void SetRelative(TweenId id, bool relative);
  void SetUpdate(TweenId id, UpdateType type, bool independentOfTimeScale);
  void SetIgnoreTimeScale(TweenId id, bool independentOfTimeScale);
  void SetTarget(TweenId id, const Object* target);
  void SetLookAt(TweenId id, float lookAhead, const Vector3& forwardAxis, const Vector3& up);
  void SetCallback(TweenId id, Callback kind, TweenCallback callback);

  // Sequence building; false (with a logged error) when refused.
  bool SequenceInsert(TweenId sequence, float time, TweenId tween, bool join);
  bool SequenceAppendInterval(TweenId sequence, float seconds);
  bool SequencePrependInterval(TweenId sequence, float seconds);
  bool SequenceInsertCallback(TweenId sequence, float time, TweenCallback callback);  // time < 0: at the end

 private:
  struct Impl;
  Scene& scene_;
  std::uint32_t id_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
