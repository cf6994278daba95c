/*
 * Drives a ManualTimer from a component on a fixed clock and checks its rate, its callbacks and
 * their order through delays, loops, stops and offsets. A test has the owner make the timer and
 * then starts it. Each frame the owner's physics step or frame update advances it, and the timer's
 * handlers write to the owner's log and rates, which the test reads back. The timer must be made
 * before a frame runs with the owner's clock on Fixed or Frame, because the owner uses it without
 * checking that it exists.
 */
#include "gimmicks/timer/manual_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace {

// An owner as a gimmick would be: it holds one timer and advances it from its own physics step or
// frame, writing down every callback in order.
class TimerOwner : public engine::Component {
 public:
  enum class Clock { Fixed, Frame, None };
  std::optional<ManualTimer> timer;
  Clock advanceOn = Clock::Fixed;
  std::vector<std::string> log;  // "start", "update <rate>", "complete"
  std::vector<float> rates;      // every rate handed to an update callback
  int extraUpdates = 0, extraCompletions = 0;

  // The returned reference points into the optional, so a second Make would destroy the timer it
  // refers to. The handlers capture the owner, which must therefore outlive the timer. Handlers
  // are added before Start so that the start itself is logged.
  ManualTimer& Make(float duration) {
    timer.emplace(time(), duration);
    timer->OnStarted.Add([this] { log.push_back("start"); });
    timer->OnUpdate.Add([this](float r) {
      rates.push_back(r);
      log.push_back("update");
    });
    timer->OnCompleted.Add([this] { log.push_back("complete"); });
    return *timer;
  }

 protected:
  // The two extra handlers are passed with each advance and counted apart from the timer's own
  // log, so both routes can be checked.
  void FixedUpdate() override {
    if (advanceOn == Clock::Fixed) timer->ManualFixedUpdate(ExtraUpdate(), ExtraCompletion());
  }
  void Update() override {
    if (advanceOn == Clock::Frame) timer->ManualUpdate(ExtraUpdate(), ExtraCompletion());
  }

 private:
  std::function<void(float)> ExtraUpdate() {
    return [this](float) { ++extraUpdates; };
  }
  std::function<void()> ExtraCompletion() {
    return [this] { ++extraCompletions; };
  }
};

// One frame = one physics step of 0.02 s unless a test changes the clock.
struct TimerScene {
  // The scene is declared before the owner because the owner is created in it during
  // initialisation.
  engine::Scene scene;
  TimerOwner& owner = scene.CreateGameObject("Owner").AddComponent<TimerOwner>();

  explicit TimerScene(double frameSeconds = 0.02) {
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(frameSeconds));
    // The physics step stays at 0.02 s whatever the frame length, so a frame of 0.05 s holds two
    // steps and carries 0.01 s over.
    scene.time().setFixedDeltaTime(0.02f);
  }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(owner.log.begin(), owner.log.end(), entry)); }
};

}  // namespace

TEST(ManualTimerTest, OneSecondOnPhysicsStepsRisesByTheStepAndCompletesWithoutAnUpdate) {
  TimerScene t;
  ManualTimer& timer = t.owner.Make(1);
  timer.Start();
  // The loop stops one step short: step 49 reads 0.98, and the fiftieth reaches the full second
  // and takes the completing branch.
  for (int step = 1; step <= 49; ++step) {
    t.scene.Frame();
    ASSERT_NEAR(timer.Rate(), 0.02f * step, 1e-5f) << "step " << step;
    EXPECT_FALSE(timer.IsCompleted());
  }
  EXPECT_EQ(t.Count("update"), 49);
  EXPECT_EQ(t.owner.extraUpdates, 49) << "the advance's own handler follows the timer's";
  t.scene.Frame();
  EXPECT_TRUE(timer.IsCompleted()) << "the fiftieth step reaches 1 s exactly";
  EXPECT_EQ(timer.Rate(), 1);
  EXPECT_EQ(t.Count("update"), 49) << "the completing advance calls no update";
  EXPECT_EQ(t.Count("complete"), 1);
  EXPECT_EQ(t.owner.extraCompletions, 1);
  t.scene.RunFrames(10);
  // The total is 1 start, 49 updates and 1 completion.
  EXPECT_EQ(t.owner.log.size(), 51u) << "a complete timer without loop stays complete: nothing more is called";
  EXPECT_NEAR(timer.RemainingTime(), 0, 1e-5f);
}

TEST(ManualTimerTest, ADelayHandsNegativeRatesToUpdatesWhileRateReadsZero) {
  TimerScene t;
  ManualTimer& timer = t.owner.Make(1);
  timer.SetDelay(0.5f);
  timer.Start();
  // After step 24 the timer stands at 0.48 - 0.5 = -0.02, the last reading below zero. With a
  // duration of 1 s, rate and elapsed seconds are the same number.
  for (int step = 1; step <= 24; ++step) {
    t.scene.Frame();
    SCOPED_TRACE(step);
    EXPECT_TRUE(timer.IsDelaying());
    EXPECT_EQ(timer.Rate(), 0);
    EXPECT_NEAR(t.owner.rates.back(), 0.02f * step - 0.5f, 1e-5f);
    EXPECT_NEAR(timer.ElapsedTime(), 0.02f * step - 0.5f, 1e-5f);
  }
  t.scene.RunFrames(6);  // 0.6 s after Start: 0.1 s into the run
  EXPECT_FALSE(timer.IsDelaying());
  EXPECT_NEAR(timer.Rate(), 0.1f, 1e-5f);
  // 74 steps make 1.48 s since Start, or 0.98 s into the run, so the next step completes it.
  t.scene.RunFrames(44);
  EXPECT_FALSE(timer.IsCompleted()) << "the run is 1 s long after the delay";
  t.scene.Frame();
  EXPECT_TRUE(timer.IsCompleted());
}

TEST(ManualTimerTest, ALoopingTimerStartsAgainOnEachCompletionWithoutCarryingTheOvershoot) {
  TimerScene t;
  ManualTimer& timer = t.owner.Make(0.05f);
  timer.EnabledLoop(true);
  timer.Start();
  t.scene.RunFrames(3);  // 0.06 s: completes with rate 1.2, and starts again at 0.06
  EXPECT_EQ(t.owner.log, (std::vector<std::string>{"start", "update", "update", "complete", "start"}));
  EXPECT_FALSE(timer.IsCompleted()) << "a looping timer passes straight back to running";
  EXPECT_NEAR(timer.StartTime(), 0.06f, 1e-6f);
  // One step after the restart gives 0.02 / 0.05 = 0.4. Carrying over the 0.01 s of overshoot
  // would give 0.6.
  t.scene.Frame();
  EXPECT_NEAR(timer.Rate(), 0.4f, 1e-4f) << "measured from the restart, not from the overshoot";
  // The duration is no multiple of the step, so each lap takes three steps, 0.06 s. The first
  // completion at 0.06 and these four make five, and each is followed by a start, which with the
  // first start makes six.
  t.scene.RunFrames(12);  // to 0.32 s: completions at 0.12, 0.18, 0.24, 0.30
  EXPECT_EQ(t.Count("complete"), 5);
  EXPECT_EQ(t.Count("start"), 6);
}

TEST(ManualTimerTest, StartTimesAndStop) {
  struct Case {
    const char* name;
    float startArg;
    float expectedStart;  // fixedTime after three frames is 0.06
  } cases[] = {{"zero: the physics clock", 0, 0.06f}, {"negative: the physics clock", -1, 0.06f},
               {"a given time", 2.5f, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimerScene t;
    ManualTimer& timer = t.owner.Make(1);
    EXPECT_FALSE(timer.IsStarted());
    t.scene.RunFrames(3);
    EXPECT_TRUE(t.owner.log.empty()) << "advances before Start do nothing";
    timer.Start(c.startArg);
    EXPECT_TRUE(timer.IsStarted());
    EXPECT_NEAR(timer.StartTime(), c.expectedStart, 1e-6f);
    EXPECT_EQ(timer.Rate(), 0) << "the rate reads -1 after Start, clamped";
    EXPECT_EQ(t.owner.log, std::vector<std::string>{"start"});
  }

  TimerScene t;
  ManualTimer& timer = t.owner.Make(1);
  timer.Start();
  t.scene.RunFrames(10);
  timer.Stop();
  const float elapsed = timer.ElapsedTime();
  const std::size_t calls = t.owner.log.size();
  // The run had 40 frames left when it was stopped, so 60 more would have completed a timer still
  // running.
  t.scene.RunFrames(60);
  EXPECT_FALSE(timer.IsStarted());
  EXPECT_FALSE(timer.IsCompleted());
  EXPECT_EQ(timer.ElapsedTime(), elapsed);
  EXPECT_EQ(t.owner.log.size(), calls) << "a stopped timer ignores advances";
}

TEST(ManualTimerTest, OffsetTimeMovesOnlyTheStartTime) {
  TimerScene t;
  ManualTimer& timer = t.owner.Make(1);
  timer.Start();
  t.scene.RunFrames(10);
  timer.OffsetTime(0.5f);
  EXPECT_NEAR(timer.StartTime(), -0.5f, 1e-6f);
  EXPECT_FALSE(timer.IsStarted()) << "a start time pushed below zero reads as not started";
  // The offset is subtracted from the start time, so -1 moves it from -0.5 to 0.5. No frame runs
  // while it is negative.
  timer.OffsetTime(-1);
  t.scene.RunFrames(10);
  // Twenty steps of 0.02 s give 0.4, though the clock minus the shifted start time would be 0.4 -
  // 0.5 = -0.1. Progress therefore does not follow StartTime.
  EXPECT_NEAR(timer.Rate(), 0.4f, 1e-5f) << "progress is measured as before";
}

TEST(ManualTimerTest, StartedOnThePhysicsClockAndAdvancedOnTheFrameClock) {
  // Frames of 0.05 s against steps of 0.02 s: the frame clock runs ahead of the physics clock.
  TimerScene t(0.05);
  // The owner does not advance the timer until it is started, so the first frame only moves the
  // two clocks apart.
  t.owner.advanceOn = TimerOwner::Clock::None;
  ManualTimer& timer = t.owner.Make(1);
  t.scene.Frame();  // time 0.05, physics clock 0.04
  timer.Start();
  EXPECT_NEAR(timer.StartTime(), 0.04f, 1e-6f);
  t.owner.advanceOn = TimerOwner::Clock::Frame;
  t.scene.Frame();  // time 0.10
  EXPECT_NEAR(timer.ElapsedTime(), 0.06f, 1e-5f) << "from the physics-step time to the frame time";
}

TEST(ManualTimerTest, ARunOfNoLengthCompletesOnceItsDelayIsOver) {
  for (const float delay : {0.0f, 0.09f}) {
    SCOPED_TRACE(delay);
    TimerScene t;
    ManualTimer& timer = t.owner.Make(0);
    timer.SetDelay(delay);
    timer.Start();
    // With a delay of 0.09 s, four frames reach 0.08 and the fifth, at 0.10, passes it. Without a
    // delay the first frame must complete the run.
    t.scene.RunFrames(delay > 0 ? 4 : 0);
    // Zero divided by a zero duration would give NaN. Without a delay the list is still empty
    // here, as no frame has run.
    for (float r : t.owner.rates) EXPECT_FALSE(std::isnan(r));
    EXPECT_FALSE(timer.IsCompleted());
    t.scene.Frame();
    EXPECT_TRUE(timer.IsCompleted());
    EXPECT_EQ(t.Count("complete"), 1);
  }
}
