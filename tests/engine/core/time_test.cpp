/*
 * Drives a scene with a clock of set frame length and checks the clocks derived from it. A frame's
 * length is capped, then scaled, and fixed steps are paid out of the result, while the unscaled
 * clock skips both. Bad settings must be logged and leave the old value in place.
 */
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "tests/support/log_recorder.h"

using namespace engine;

namespace {

class FixedStepCounter : public Component {
 public:
  int steps = 0;
  // Starts below zero, so a step that never ran can't pass for one with a real delta. Inside
  // FixedUpdate, deltaTime() must give the fixed 0.02 s and not the frame's own length.
  float deltaInFixed = -1;

 protected:
  void FixedUpdate() override {
    ++steps;
    deltaInFixed = time().deltaTime();
  }
};

}  // namespace

TEST(TimeTest, FixedStepsFollowTheScaledClock) {
  struct Case {
    double frameStep;
    float timeScale;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {1.0 / 60, 1.0f, 60, 50},   // one second of 0.02 s steps
      {1.0 / 60, 0.5f, 60, 25},
      {1.0 / 60, 2.0f, 60, 100},
      {1.0 / 60, 0.0f, 60, 0},    // a stopped clock runs no fixed step
      {1.0 / 60, 0.1f, 60, 5},    // a hit stop
      {1.0 / 30, 1.0f, 3, 5},     // 0.1 s exactly: rounding must not lose the fifth step
      {1.0, 1.0f, 2, 33},         // a long frame is capped at maximumDeltaTime (1/3 s)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << c.frameStep << " scale " << c.timeScale);
    Scene scene;
    scene.time().setClock(std::make_unique<FixedStepClock>(c.frameStep));
    scene.time().setTimeScale(c.timeScale);
    auto& counter = scene.CreateGameObject("C").AddComponent<FixedStepCounter>();
    scene.RunFrames(c.frames);
    EXPECT_EQ(counter.steps, c.expectedSteps);
    if (c.expectedSteps > 0) {
      EXPECT_FLOAT_EQ(counter.deltaInFixed, 0.02f);
    }
    EXPECT_EQ(scene.time().frameCount(), c.frames);
    // Neither cap nor scale touches this clock: in the last case it reads 2 s, while fixedTime
    // holds 33 steps, 0.66 s.
    EXPECT_NEAR(scene.time().unscaledTime(), c.frameStep * c.frames, 1e-4);
    EXPECT_NEAR(scene.time().fixedTime(), 0.02 * c.expectedSteps, 1e-4);
  }
}

TEST(TimeTest, DeltasAndTimes) {
  Scene scene;
  scene.time().setClock(std::make_unique<FixedStepClock>(0.5));
  scene.time().setTimeScale(0.5f);
  scene.Frame();
  const Time& t = scene.time();
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.5f);
  // Scaling first would give 0.25 s, which is under the cap and would stay; capping first gives
  // 1/6 s.
  EXPECT_FLOAT_EQ(t.deltaTime(), 1.0f / 3.0f * 0.5f) << "capped by maximumDeltaTime, then scaled";
  EXPECT_FLOAT_EQ(t.time(), 1.0f / 6.0f);
  EXPECT_FLOAT_EQ(t.unscaledTime(), 0.5f);
  EXPECT_FLOAT_EQ(t.realtimeSinceStartup(), 0.5f);
}

TEST(TimeTest, BadValuesAreRefusedWithAnError) {
  Scene scene;
  engine::testing::LogRecorder logs;
  scene.time().setTimeScale(-1.0f);
  // NaN compares false with everything, so a plain test for less than zero would let it through.
  scene.time().setTimeScale(std::numeric_limits<float>::quiet_NaN());
  scene.time().setFixedDeltaTime(0.0f);
  scene.time().setMaximumDeltaTime(-2.0f);
  EXPECT_EQ(logs.count(LogType::Error), 4);
  EXPECT_FLOAT_EQ(scene.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(scene.time().fixedDeltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(scene.time().maximumDeltaTime(), 1.0f / 3.0f);
}
