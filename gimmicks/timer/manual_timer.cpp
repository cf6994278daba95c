#include "gimmicks/timer/manual_timer.h"

#include <algorithm>

#include "engine/core/time.h"

ManualTimer::ManualTimer(const engine::Time& time, float duration) : time_(&time), _duration(duration) {}

float ManualTimer::Rate() const { return std::clamp(_rate, 0.0f, 1.0f); }

void ManualTimer::Start(float t) {
  if (!(t > 0)) t = time_->fixedTime();
  _startTime = _prevTime = _runStart = t;
  _rate = -1;
  OnStarted.Invoke();
  _elapsedTime = -_delay;
}

void ManualTimer::Stop() {
  _startTime = -std::numeric_limits<float>::infinity();
  _rate = -1;
}

void ManualTimer::ManualUpdate(const std::function<void(float)>& onUpdate, const std::function<void()>& onCompleted) {
  Advance(time_->time(), onUpdate, onCompleted);
}

void ManualTimer::ManualFixedUpdate(const std::function<void(float)>& onUpdate,
                                    const std::function<void()>& onCompleted) {
  Advance(time_->fixedTime(), onUpdate, onCompleted);
}

void ManualTimer::Advance(float now, const std::function<void(float)>& onUpdate,
                          const std::function<void()>& onCompleted) {
  if (_startTime < 0 || _rate >= 1) return;
  // Measured from the run's start rather than summed step by step, so fifty steps of 0.02 s reach
  // exactly 1 s.
  _elapsedTime = now - _runStart - _delay;
  _prevTime = now;
  // A run of no length completes as soon as its delay is over instead of dividing by zero.
  _rate = _duration > 0 ? _elapsedTime / _duration : (_elapsedTime < 0 ? -1.0f : 1.0f);
  if (_rate < 1) {
    OnUpdate.Invoke(_rate);
    if (onUpdate) onUpdate(_rate);
    return;
  }
  OnCompleted.Invoke();
  if (onCompleted) onCompleted();
  if (_enabledLoop) Start();
}
