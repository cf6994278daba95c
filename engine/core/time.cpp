/*
 * Measures real time with a monotonic clock and turns each frame's clock reading into scaled time
 * and a count of fixed steps due. A frame starts with BeginFrame; each step it reports runs
 * between BeginFixedStep and EndFixedStep, which switch deltaTime() and time() to their fixed
 * values. The numeric setters log bad input and keep the old value.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/debug.h"

namespace engine {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()), last_(start_) {}

double RealClock::Tick() {
  const auto now = std::chrono::steady_clock::now();
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return dt;
}

double RealClock::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Time::setFixedDeltaTime(float seconds) {
  // BeginFrame divides by this value, so zero must not be stored.
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    Debug::LogError("Time.fixedDeltaTime must be a positive number, got " + std::to_string(seconds));
    return;
  }
  fixedDeltaTime_ = seconds;
}

void Time::setTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    Debug::LogError("Time.timeScale must be a finite number >= 0, got " + std::to_string(scale));
    return;
  }
  timeScale_ = scale;
}

void Time::setMaximumDeltaTime(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    Debug::LogError("Time.maximumDeltaTime must be a positive number, got " +
                    std::to_string(seconds));
    return;
  }
  maximumDeltaTime_ = seconds;
}

float Time::realtimeSinceStartup() const { return static_cast<float>(clock_->Elapsed()); }

void Time::setClock(std::unique_ptr<Clock> clock) {
  // A null clock is ignored, since clock_ is dereferenced unchecked.
  if (clock) clock_ = std::move(clock);
}

int Time::BeginFrame() {
  const double raw = std::max(0.0, clock_->Tick());
  ++frameCount_;
  unscaledDeltaTime_ = raw;
  unscaledTime_ += raw;
  // The cap comes before the scale: a 1 s stall at scale 2 gives 2/3 s with the default cap of 1/3
  // s.
  deltaTime_ = std::min(raw, double(maximumDeltaTime_)) * timeScale_;
  time_ += deltaTime_;
  accumulator_ += deltaTime_;
  // A little slack so that frames that add up to a whole number of steps (6 × 1/60 = 5 × 0.02)
  // are not cut one step short by rounding.
  constexpr double kSlack = 1e-9;
  const double step = fixedDeltaTime_;
  int steps = 0;
  if (accumulator_ + kSlack >= step) {
    // With a step of 0.02, an accumulated 0.05 gives 2 steps and carries 0.01 into the next frame.
    steps = static_cast<int>(std::floor((accumulator_ + kSlack) / step));
    accumulator_ = std::max(0.0, accumulator_ - steps * step);
  }
  return steps;
}

void Time::BeginFixedStep() {
  // Advanced first, so code inside the step reads the time at its end.
  fixedTime_ += fixedDeltaTime_;
  inFixedStep_ = true;
}

}  // namespace engine
