// ManualTimer: the progress of a timed animation as a rate from 0 to 1, with an optional start
// delay and looping. It never runs by itself: its owner advances it from its own frame or physics
// step code, so several timers of one component advance in a known order within a step.
//
// Not started -> delaying (elapsed < 0) -> running (0 <= rate < 1) -> complete (rate >= 1). A
// complete timer stays complete until Start; a looping one starts again on the advance that
// completes it, without carrying the overshoot into the next run.
#pragma once

#include <functional>
#include <limits>

#include "engine/core/event.h"

namespace engine {
class Time;
}

class ManualTimer {
 public:
  // `time` is the owner's scene clock; it must outlive the timer.
  ManualTimer(const engine::Time& time, float duration);

  // Raised by Start; on each advance that does not complete (with the raw rate, negative while
  // delaying); on the advance that completes.
  engine::Event<> OnStarted;
  engine::Event<float> OnUpdate;
  engine::Event<> OnCompleted;

  float ElapsedTime() const { return _elapsedTime; }
  bool IsDelaying() const { return _delay > 0 && _elapsedTime < 0; }
  float Rate() const;  // clamped to [0, 1]
  float Duration() const { return _duration; }
  float RemainingTime() const { return _duration - _elapsedTime; }
  float StartTime() const { return _startTime; }
  bool IsStarted() const { return _startTime >= 0; }
  bool IsCompleted() const { return _rate >= 1; }

  void SetDuration(float duration) { _duration = duration; }
  // Takes effect at the next Start.
  void SetDelay(float delay) { _delay = delay; }
  // A time not above 0 starts at the current physics-step clock time.
  void Start(float t = 0);
  // Advances are ignored until the next Start.
  void Stop();
  void EnabledLoop(bool enabled) { _enabledLoop = enabled; }
  // Moves only StartTime (and so IsStarted), not the measured progress.
  void OffsetTime(float t) { _startTime -= t; }

  // Advance on the frame clock (scaled game time) or on the physics-step clock; the handlers are
  // extra listeners for this one advance, called after the timer's own.
  void ManualUpdate(const std::function<void(float)>& onUpdate = {}, const std::function<void()>& onCompleted = {});
  void ManualFixedUpdate(const std::function<void(float)>& onUpdate = {},
                         const std::function<void()>& onCompleted = {});

 private:
  void Advance(float now, const std::function<void(float)>& onUpdate, const std::function<void()>& onCompleted);

  const engine::Time* time_;
  float _startTime = -std::numeric_limits<float>::infinity();
  float _duration;
  bool _enabledLoop = false;
  float _prevTime = 0;
  float _elapsedTime = 0;
  float _delay = 0;
  float _rate = -1;
  float _runStart = 0;  // clock time of the last Start; OffsetTime leaves it
};
