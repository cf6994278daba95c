/*
 * Runs coroutines on a component in a real Scene and checks when they resume, when they stop and
 * what happens when they throw. StartCoroutine runs a routine at once up to its first wait; after
 * that, frames resume it when the wait is over. The small routines below report through a log or a
 * counter passed by reference, which must outlive the last resume. Frame numbers in the log and
 * tick counts then show the exact step at which a routine ran.
 */
#include "engine/core/routine_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/scene.h"
#include "tests/support/log_recorder.h"

using namespace engine;
using Log = std::vector<std::string>;

namespace {

class Host : public Component {};

Routine Child(Log& log, int frames) {
  log.push_back("child.begin");
  for (int i = 0; i < frames; ++i) co_yield nullptr;
  log.push_back("child.end");
}

Routine Parent(Log& log, const Time& time) {
  log.push_back("parent.begin@" + std::to_string(time.frameCount()));
  co_yield Child(log, 2);
  log.push_back("parent.after@" + std::to_string(time.frameCount()));
}

Routine Waits(Log& log, const Time& time, float seconds, bool realtime) {
  if (realtime)
    co_yield WaitForSecondsRealtime{seconds};
  else
    co_yield WaitForSeconds{seconds};
  log.push_back("woke@" + std::to_string(time.frameCount()));
}

Routine Forever(int& ticks) {
  while (true) {
    ++ticks;
    co_yield nullptr;
  }
}

Routine Throws(int& ticks) {
  ++ticks;
  co_yield nullptr;
  throw std::runtime_error("routine failed");
}

struct RunnerTest : ::testing::Test {
  // Declared first, because go and host are references into this scene and are initialised from it
  // in member order.
  Scene scene;
  Log log;
  GameObject& go = scene.CreateGameObject("Host");
  Host& host = go.AddComponent<Host>();
};

}  // namespace

TEST_F(RunnerTest, NestedRoutineStartsAtOnceAndParentContinuesInTheSameStep) {
  host.StartCoroutine(Parent(log, scene.time()));
  EXPECT_EQ(log, (Log{"parent.begin@0", "child.begin"})) << "both ran up to the first wait";
  scene.Frame();
  // Frame 1 used up the first of the child's two waits; frame 2 ends the child and lets the parent
  // go on in the same step, not a frame later.
  EXPECT_EQ(log.size(), 2u);
  scene.Frame();
  EXPECT_EQ(log, (Log{"parent.begin@0", "child.begin", "child.end", "parent.after@2"}));
  EXPECT_EQ(scene.routines().runningCount(), 0u);
}

TEST_F(RunnerTest, ScaledAndRealtimeWaits) {
  struct Case {
    bool realtime;
    float timeScale;
    float seconds;
    int wakeFrame;  // at 60 frames per second
  };
  // Half a second at 60 frames per second is 30 frames; at half speed a frame adds 1/120 s of
  // scaled time, so the same wait takes 60.
  const Case cases[] = {
      {false, 1.0f, 0.5f, 30},
      {false, 0.5f, 0.5f, 60},   // scaled time runs at half speed
      {true, 0.5f, 0.5f, 30},    // real time does not care
      {true, 0.0f, 0.25f, 15},
      {false, 1.0f, 0.0f, 1},    // a zero wait still waits for the next frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.realtime ? "realtime " : "scaled ") << c.timeScale);
    Scene local;
    Log localLog;
    Host& h = local.CreateGameObject("H").AddComponent<Host>();
    local.time().setTimeScale(c.timeScale);
    h.StartCoroutine(Waits(localLog, local.time(), c.seconds, c.realtime));
    // The extra frame lets a wake-up that is one frame late show its wrong number in the log.
    local.RunFrames(c.wakeFrame + 1);
    EXPECT_EQ(localLog, (Log{"woke@" + std::to_string(c.wakeFrame)}));
  }
}

TEST_F(RunnerTest, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
  struct Case {
    const char* name;
    std::function<void(Scene&, GameObject&, Host&, Coroutine)> stop;
    int ticksAfter;  // a deferred destruction lets the routine run to the end of that frame
  };
  const Case cases[] = {
      {"deactivate", [](Scene&, GameObject& g, Host&, Coroutine) { g.SetActive(false); }, 3},
      {"destroy object", [](Scene& s, GameObject& g, Host&, Coroutine) { s.Destroy(g); }, 4},
      {"destroy component", [](Scene& s, GameObject&, Host& h, Coroutine) { s.Destroy(h); }, 4},
      {"StopCoroutine", [](Scene&, GameObject&, Host& h, Coroutine c) { h.StopCoroutine(c); }, 3},
      {"StopAllCoroutines", [](Scene&, GameObject&, Host& h, Coroutine) { h.StopAllCoroutines(); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene local;
    GameObject& g = local.CreateGameObject("G");
    Host& h = g.AddComponent<Host>();
    int ticks = 0;
    Coroutine co = h.StartCoroutine(Forever(ticks));
    local.RunFrames(2);
    // One tick at the start and one in each of the two frames.
    EXPECT_EQ(ticks, 3);
    c.stop(local, g, h, co);
    local.RunFrames(3);
    EXPECT_EQ(ticks, c.ticksAfter);
    EXPECT_EQ(local.routines().runningCount(), 0u);
  }
}

TEST_F(RunnerTest, DisablingTheComponentDoesNotStopItsRoutines) {
  int ticks = 0;
  host.StartCoroutine(Forever(ticks));
  // Unlike SetActive(false) on the object, the component's enabled flag has no say over its
  // routines.
  host.setEnabled(false);
  scene.RunFrames(2);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RunnerTest, StartOnAnInactiveObjectFailsWithAnError) {
  engine::testing::LogRecorder logs;
  go.SetActive(false);
  int ticks = 0;
  Coroutine co = host.StartCoroutine(Forever(ticks));
  EXPECT_FALSE(co);
  // Zero ticks: not even the part before the first co_yield has run.
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(logs.contains(LogType::Error, "inactive"));
}

TEST_F(RunnerTest, AThrowingRoutineIsLoggedAndEndsWhileOthersGoOn) {
  engine::testing::LogRecorder logs;
  int bad = 0, good = 0;
  host.StartCoroutine(Throws(bad));
  host.StartCoroutine(Forever(good));
  scene.RunFrames(3);
  // The routine throws when resumed in frame 1, after its one tick; the other ticks once at the
  // start and once in each of three frames.
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(good, 4);
  EXPECT_TRUE(logs.contains(LogType::Exception, "routine failed"));
  EXPECT_EQ(scene.routines().runningCount(), 1u);
}

TEST_F(RunnerTest, WaitUntilAndWhileCheckEachFrame) {
  int counter = 0;
  auto body = [](Log& log, int& counter) -> Routine {
    co_yield WaitUntil{[&counter] { return counter >= 3; }};
    log.push_back("until");
    // The counter is 3 when the first wait ends and 4 in the next frame, where this condition
    // still holds; at 5 it fails and the routine finishes.
    co_yield WaitWhile{[&counter] { return counter < 5; }};
    log.push_back("while");
  };
  host.StartCoroutine(body(log, counter));
  for (int f = 0; f < 6; ++f) {
    ++counter;
    scene.Frame();
    if (counter == 2) {
      EXPECT_TRUE(log.empty());
    } else if (counter == 3) {
      EXPECT_EQ(log, (Log{"until"}));
    } else if (counter == 4) {
      EXPECT_EQ(log.size(), 1u);
    }
  }
  EXPECT_EQ(log, (Log{"until", "while"}));
}

TEST_F(RunnerTest, ARoutineMayStopItselfMidStep) {
  auto body = [](Host& h, int& after) -> Routine {
    co_yield nullptr;
    // The body runs on to its next co_yield, so its state must survive this call; it is then never
    // resumed, and after stays 0.
    h.StopAllCoroutines();
    co_yield nullptr;
    ++after;
  };
  int after = 0;
  host.StartCoroutine(body(host, after));
  scene.RunFrames(3);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(scene.routines().runningCount(), 0u);
}
