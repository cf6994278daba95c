/*
 * Checks ManualCoroutine, which advances a routine by explicit MoveNext calls instead of leaving
 * it to the scene. A call runs up to the next null yield and returns true, or returns false once
 * the routine has ended. Small routines log their progress or count their steps, so a test can
 * tell what ran in which call. The clock is stepped by the fixture and not between MoveNext calls,
 * so within one loop each call sees the same time step.
 */
#include "game/routines/manual_coroutine.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"

using engine::Routine;
using Log = std::vector<std::string>;

namespace {

Routine Nested(Log& log) {
  log.push_back("nested.1");
  co_yield nullptr;
  log.push_back("nested.2");
  co_yield nullptr;
  log.push_back("nested.end");
}

// Yields a routine rather than null, so Nested has to run to its end before outer.after is logged.
Routine Outer(Log& log) {
  log.push_back("outer.begin");
  co_yield Nested(log);
  log.push_back("outer.after");
  co_yield nullptr;
  log.push_back("outer.end");
}

Routine WaitThenEmpty(Log& log) {
  log.push_back("a");
  co_yield engine::WaitForSeconds{5.0f};
  log.push_back("b");
  co_yield nullptr;
  log.push_back("c");
}

// Pauses n times after counting, so the call that finds it finished is number n + 1 and no longer
// changes the counter.
Routine Frames(int& counter, int n) {
  for (int i = 0; i < n; ++i) {
    ++counter;
    co_yield nullptr;
  }
}

// A scene whose clock steps 0.04 s a frame, so the time step is exactly known.
struct ManualCoroutineTest : ::testing::Test {
  engine::Scene scene;
  ManualCoroutineTest() {
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.04));
    // One frame is run so that time() already reports the 0.04 s step when a test starts.
    scene.Frame();
  }
  const engine::Time& time() { return scene.time(); }
};

}  // namespace

TEST_F(ManualCoroutineTest, NestedRoutineRunsInsideTheSameCalls) {
  // The routines keep a reference to the log, so it is declared before the coroutine and outlives
  // it.
  Log log;
  ManualCoroutine co(Outer(log));
  const std::vector<std::pair<bool, Log>> steps = {
      {true, {"outer.begin", "nested.1"}},
      {true, {"nested.2"}},
      {true, {"nested.end", "outer.after"}},  // popped and the parent continues in the same call
      {false, {"outer.end"}},
      {false, {}},
  };
  // Five calls for a routine with three pauses: the fourth reaches the end, and the fifth shows
  // that calling again is allowed, returns false and runs nothing.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    log.clear();
    EXPECT_EQ(co.MoveNext(), steps[i].first);
    EXPECT_EQ(log, steps[i].second);
  }
}

TEST_F(ManualCoroutineTest, OtherYieldedValuesAreConsumedInTheSameCall) {
  Log log;
  // The five-second wait does not pause the routine: the first call passes over it and logs both a
  // and b before it stops at the null yield.
  ManualCoroutine co(WaitThenEmpty(log));
  EXPECT_TRUE(co.MoveNext());
  EXPECT_EQ(log, (Log{"a", "b"}));
  EXPECT_FALSE(co.MoveNext());
  EXPECT_EQ(log, (Log{"a", "b", "c"}));
}

TEST_F(ManualCoroutineTest, EmptyRoutineIsFinishedAtOnce) {
  // A default-made Routine has no body to run, so even the first call has to return false instead
  // of resuming it.
  ManualCoroutine co{Routine()};
  EXPECT_FALSE(co.MoveNext());
  EXPECT_FALSE(co.MoveNext());
}

TEST_F(ManualCoroutineTest, CoLerpCallsAndYields) {
  struct Case {
    float duration;
    std::vector<float> calls;
    int yields;
  };
  // At 0.04 s a step, 0.1 s gives 0.4, then 0.8, then 1.2 cut to 1, with a yield after each. A
  // duration of zero or less calls back once with 1 and does not yield.
  const Case cases[] = {
      {0.0f, {1.0f}, 0},
      {-1.0f, {1.0f}, 0},
      {0.1f, {0.4f, 0.8f, 1.0f}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    std::vector<float> calls;
    ManualCoroutine co(ManualCoroutine::CoLerp(time(), c.duration, [&](float t) { calls.push_back(t); }));
    int yields = 0;
    while (co.MoveNext()) ++yields;
    EXPECT_EQ(yields, c.yields);
    ASSERT_EQ(calls.size(), c.calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i], c.calls[i], 1e-5f);
  }
  ManualCoroutine empty(ManualCoroutine::CoLerp(time(), 0.1f, nullptr));
  int n = 0;
  while (empty.MoveNext()) ++n;
  EXPECT_EQ(n, 3) << "an empty callback is allowed";
}

TEST_F(ManualCoroutineTest, CoWaitYieldsWhileElapsedIsWithinTheDuration) {
  struct Case {
    float duration;
    bool unscaled;
    float timeScale;
    int yields;
  };
  // The bound is inclusive, as the 0.12 case shows: 0, 0.04, 0.08 and 0.12 are all within it,
  // which makes four yields. At half speed 0, 0.02 and so on up to 0.1 make six.
  const Case cases[] = {
      {0.0f, false, 1.0f, 1},    // a zero wait still yields once
      {0.1f, false, 1.0f, 3},    // 0, 0.04, 0.08 are within; 0.12 is past
      {0.12f, false, 1.0f, 4},
      {0.1f, false, 0.5f, 6},    // the scaled step is 0.02
      {0.1f, true, 0.5f, 3},     // the unscaled step ignores the time scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.duration << (c.unscaled ? " unscaled" : " scaled") << " x" << c.timeScale);
    // The cases share one scene, so the scale is set each time and does not carry over from the
    // case before.
    scene.time().setTimeScale(c.timeScale);
    scene.Frame();  // the new scale takes effect with the next frame's step
    ManualCoroutine co(ManualCoroutine::CoWait(time(), c.duration, c.unscaled));
    int yields = 0;
    while (co.MoveNext()) ++yields;
    EXPECT_EQ(yields, c.yields);
  }
}

TEST_F(ManualCoroutineTest, CoWaitAllRunsSideBySide) {
  int a = 0, b = 0;
  std::vector<Routine> list;
  list.push_back(Frames(a, 1));
  list.push_back(Frames(b, 3));
  ManualCoroutine co(ManualCoroutine::CoWaitAll(std::move(list)));
  int yields = 0;
  // The first routine ends after one pause while the second goes on, so a stays at 1 and b grows
  // with each call. The whole ends when the longest one does, after three yields.
  while (co.MoveNext()) {
    ++yields;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, yields);
  }
  EXPECT_EQ(yields, 3);

  ManualCoroutine none(ManualCoroutine::CoWaitAll(std::vector<Routine>{}));
  EXPECT_FALSE(none.MoveNext()) << "an empty list ends on its first step";
}
