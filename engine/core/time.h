// The frame clock and the time values every component reads.
//
// The clock is injected: a real clock in a window, a fixed step when headless or in tests, so a
// test steps frames exactly. Fixed steps accumulate scaled time, so a time scale of 0 runs none.
#pragma once

#include <chrono>
#include <memory>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the previous call (the first call: since the clock was made).
  virtual double Tick() = 0;
  // Seconds since the clock was made.
  virtual double Elapsed() const = 0;
};

// Wall-clock time.
class RealClock final : public Clock {
 public:
  RealClock();
  double Tick() override;
  double Elapsed() const override;

 private:
  std::chrono::steady_clock::time_point start_, last_;
};

// Every frame lasts exactly `step` seconds.
class FixedStepClock final : public Clock {
 public:
  explicit FixedStepClock(double step = 1.0 / 60.0) : step_(step) {}
  double Tick() override {
    elapsed_ += step_;
    return step_;
  }
  double Elapsed() const override { return elapsed_; }
  double step() const { return step_; }
  void setStep(double step) { step_ = step; }

 private:
  double step_;
  double elapsed_ = 0;
};

class Time {
 public:
  // Scaled seconds of this frame, capped by maximumDeltaTime; inside a fixed step, fixedDeltaTime.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : static_cast<float>(deltaTime_); }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaTime_); }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void setFixedDeltaTime(float seconds);

  float timeScale() const { return timeScale_; }
  // Negative or non-finite scales are refused with a logged error.
  void setTimeScale(float scale);

  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void setMaximumDeltaTime(float seconds);

  // Scaled seconds since start; inside a fixed step, the fixed time.
  float time() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
  double timeAsDouble() const { return inFixedStep_ ? fixedTime_ : time_; }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  double unscaledTimeAsDouble() const { return unscaledTime_; }
  float fixedTime() const { return static_cast<float>(fixedTime_); }
  int frameCount() const { return frameCount_; }
  float realtimeSinceStartup() const;
  bool inFixedTimeStep() const { return inFixedStep_; }

  void setClock(std::unique_ptr<Clock> clock);
  Clock& clock() { return *clock_; }

 private:
  friend class Scene;

  // Starts a frame: reads the clock and returns how many fixed steps are due.
  int BeginFrame();
  void BeginFixedStep();
  void EndFixedStep() { inFixedStep_ = false; }

  std::unique_ptr<Clock> clock_ = std::make_unique<FixedStepClock>();
  double deltaTime_ = 0;
  double unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  double accumulator_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1.0f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  int frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
