/*
 * Checks two tween-driven components, a move out and back and a repeating rotation, against poses
 * worked out by hand. The fixture sets up the tween manager and a fixed clock first, and each test
 * fills in the component's fields before the first frame, in which Start runs. After that, time
 * advances by whole frames of 0.125 s, so the samples fall on frame boundaries. Kill ends a motion
 * where it stands and takes the component off the object.
 */
#include "game/effects/simple_movers.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/tween/tween_manager.h"

namespace {

// Frames of 1/8 s with two physics steps of 1/16 s each: binary-exact times.
struct SimpleMoversTest : ::testing::Test {
  engine::Scene scene;
  engine::GameObject& mover = scene.CreateGameObject("Mover");

  SimpleMoversTest() {
    scene.AddSystem<engine::TweenManager>(scene);
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.125));
    scene.time().setFixedDeltaTime(0.0625f);
    mover.transform().setPosition({1, 0, 0});
  }
  SimpleMoveLoop& MoveLoop(bool loop) {
    SimpleMoveLoop& m = mover.AddComponent<SimpleMoveLoop>();
    m.loop = loop;
    // An offset and not a target: from (1, 0, 0) the far end is (1, 4, 0).
    m._move = {0, 4, 0};
    m._duration = 0.5f;
    // Waited once, while delay1 comes before each way out and delay2 before each way back; a cycle
    // lasts 0.25 + 0.5 + 0.5 + 0.5 = 1.75 s.
    m.startDelay = 0.25f;
    m.delay1 = 0.25f;
    m.delay2 = 0.5f;
    m._ease = engine::Ease::Linear;
    return m;
  }
  float Y() const { return mover.transform().position().y; }
};

}  // namespace

TEST_F(SimpleMoversTest, MoveLoopGoesOutAndBackOrStaysOutWithoutLoop) {
  // Seconds since start: 0.5 s of delays, 0.5 s out, 0.5 s wait, 0.5 s back, 0.25 s wait, out...
  struct Sample {
    // For example, 4.75 s less the start delay of 0.25 s and two cycles of 1.75 s leaves 1 s,
    // which is inside the wait at the far end, hence 4.
    float seconds, loopY, onceY;
  } samples[] = {{0.25f, 0, 0},  {0.75f, 2, 2}, {1.25f, 4, 4}, {1.75f, 2, 4},
                 {2.125f, 0, 4}, {2.5f, 2, 4},  {4.75f, 4, 4}, {5.625f, 0, 4}};
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    mover.transform().setPosition({1, 0, 0});
    SimpleMoveLoop& m = MoveLoop(loop);
    scene.Frame();  // Start, and the first 0.125 s
    EXPECT_EQ(m.startPos, engine::Vector3(1, 0, 0));
    EXPECT_EQ(m.pos, engine::Vector3(1, 4, 0));
    float t = 0.125f;
    for (const Sample& s : samples) {
      SCOPED_TRACE(s.seconds);
      for (; t < s.seconds; t += 0.125f) scene.Frame();
      EXPECT_NEAR(Y(), loop ? s.loopY : s.onceY, 1e-4f);
      EXPECT_FLOAT_EQ(mover.transform().position().x, 1);
    }
    m.Kill();
    scene.Frame();
    EXPECT_EQ(mover.GetComponent<SimpleMoveLoop>(), nullptr);
  }
}

TEST_F(SimpleMoversTest, KillStopsTheMoveWhereItIsAndRemovesTheComponent) {
  SimpleMoveLoop& m = MoveLoop(true);
  scene.RunFrames(6);  // 0.75 s: halfway out
  const float y = Y();
  EXPECT_NEAR(y, 2, 1e-4f);
  m.Kill();
  // A move still running would stand at height 4 after these 2.5 s.
  scene.RunFrames(20);
  EXPECT_FLOAT_EQ(Y(), y);
  EXPECT_EQ(mover.GetComponent<SimpleMoveLoop>(), nullptr);
}

TEST_F(SimpleMoversTest, RotationTurnsWholeTurnsAgainAndAgainAfterItsDelay) {
  SimpleRotation& r = mover.AddComponent<SimpleRotation>();
  r._rotation = {0, 360, 0};
  r._duration = 1;
  r.delay = 0.5f;
  r._ease = engine::Ease::Linear;
  auto yaw = [&] { return (mover.transform().rotation() * engine::Vector3(0, 0, 1)); };
  scene.Frame();  // Start, and the first 0.125 s
  scene.RunFrames(3);
  EXPECT_NEAR(yaw().z, 1, 1e-4f) << "still waiting";
  // A turn takes 8 frames of 45 degrees. The samples add up to 10 frames, or 450 degrees, so the
  // last one is 90 degrees into the second turn and shows that the delay is not repeated.
  struct Sample {
    int frames;  // 1/8 s each
    engine::Vector3 forward;
  } samples[] = {{1, {0.70710678f, 0, 0.70710678f}}, {1, {1, 0, 0}}, {2, {0, 0, -1}},
                 {2, {-1, 0, 0}}, {2, {0, 0, 1}}, {2, {1, 0, 0}}};  // the second turn starts at once
  for (const Sample& s : samples) {
    SCOPED_TRACE(testing::PrintToString(std::vector<float>{s.forward.x, s.forward.z}));
    scene.RunFrames(s.frames);
    const engine::Vector3 f = yaw();
    EXPECT_NEAR(f.x, s.forward.x, 1e-4f);
    EXPECT_NEAR(f.z, s.forward.z, 1e-4f);
  }
  r.Kill();
  scene.RunFrames(8);
  EXPECT_NEAR(yaw().x, 1, 1e-4f) << "stopped where it was";
  EXPECT_EQ(mover.GetComponent<SimpleRotation>(), nullptr);
}
